#include "repo/YumConfIO.h"

#include "repo/FileReplacer.h"
#include "repo/ManagedRoot.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace
{

QByteArray encoded(QString const& path)
{
    return QFile::encodeName(path);
}

// The names ending in ".repo" in `directory`, sorted so that the list is read
// in the same order on every machine; false when the directory cannot be
// listed.
bool listRepoFiles(QString const& directory, QStringList& names)
{
    DIR* dir = ::opendir(encoded(Repo::ManagedRoot::resolve(directory)).constData());
    if (!dir)
        return false;
    while (dirent const* entry = ::readdir(dir)) {
        QString const name = QFile::decodeName(entry->d_name);
        if (name.endsWith(QLatin1String(".repo")))
            names.append(name);
    }
    ::closedir(dir);
    names.sort();
    return true;
}

int statResolved(QString const& path, struct stat* st)
{
    return ::stat(encoded(Repo::ManagedRoot::resolve(path)).constData(), st);
}

// The value of a flag key, read as dnf reads it: blanks around it do not
// count, so "enabled=0 " is off.
Repo::Entry::Flag flagOf(QString const& value)
{
    return value.trimmed() == QLatin1String("0") ? Repo::Entry::Off : Repo::Entry::On;
}

} // namespace

YumConfIO::YumConfIO(
    QList<YumRepoEnabled> const& patterns, QHash<QString, bool>& sessionEnabled, QObject* parent)
    : QObject(parent)
    , m_repoEnabledPatterns(patterns)
    , m_sessionEnabled(sessionEnabled)
{
}

QString YumConfIO::fileName()
{
    for (char const* candidate : { "/etc/yum/yum.conf", "/etc/yum.conf" }) {
        QString const path = Repo::ManagedRoot::under(QString::fromLatin1(candidate));
        struct stat st;
        if (statResolved(path, &st) == 0)
            return path;
    }
    return Repo::ManagedRoot::under(QStringLiteral("/etc/dnf/dnf.conf"));
}

// ---------------------------------------------------------------- reading

YumConfIO::Result YumConfIO::readLine(FILE* file, QString& line)
{
    QByteArray bytes;
    bool any = false;
    for (;;) {
        ::clearerr(file);
        int const c = ::getc(file);
        if (c == EOF) {
            if (::ferror(file)) {
                int const saved = errno;
                error(tr("Error reading repository configuration file %1").arg(m_readingPath), saved);
                return Result::Error;
            }
            if (!any)
                return Result::EndOfFile;
            break;
        }
        any = true;
        if (c == '\n')
            break;
        bytes.append(char(c));
    }
    line = QString::fromLatin1(bytes);
    return Result::Line;
}

void YumConfIO::unreadLine(QString const& line)
{
    m_pushedBack.prepend(line);
}

YumConfIO::Result YumConfIO::readLogicalLine(FILE* file, QString& line)
{
    if (!m_pushedBack.isEmpty()) {
        line = m_pushedBack.takeFirst();
        if (!m_pushedBack.isEmpty())
            return Result::Line;
    } else {
        Result const result = readLine(file, line);
        if (result != Result::Line)
            return result;
    }
    for (;;) {
        QString next;
        Result const result = readLine(file, next);
        if (result == Result::Error)
            return result;
        if (result == Result::EndOfFile) {
            m_pushedBack.clear();
            return Result::Line;
        }
        if (next.startsWith(QLatin1Char(' ')) || next.startsWith(QLatin1Char('\t'))) {
            line += QLatin1Char('\n') + next;
            continue;
        }
        m_pushedBack.append(next);
        return Result::Line;
    }
}

bool YumConfIO::isOption(QString const& line, QString const& option, QString& value)
{
    static QRegularExpression const separator(QStringLiteral("[:=]"));
    qsizetype const at = line.indexOf(separator);
    if (at < 0)
        return false;
    auto blank
        = [&](qsizetype i) { return line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'); };
    qsizetype keyEnd = at;
    while (keyEnd > 0 && blank(keyEnd - 1))
        --keyEnd;
    if (keyEnd != option.size() || QStringView(line).left(keyEnd) != option)
        return false;
    qsizetype start = at + 1;
    while (start < line.size() && blank(start))
        ++start;
    value = line.mid(start);
    return true;
}

bool YumConfIO::readConfFile(FILE* file)
{
    QString line;
    for (;;) {
        Result const result = readLogicalLine(file, line);
        if (result == Result::Error)
            return false;
        if (result == Result::EndOfFile)
            return readRepoFile(file, m_readingPath);
        if (line.startsWith(QLatin1Char('[')) && line != QLatin1String("[main]")) {
            unreadLine(line);
            return readRepoFile(file, m_readingPath);
        }
        QString value;
        if (isOption(line, QStringLiteral("cachedir"), value)) {
            m_cachedir = Repo::ManagedRoot::under(value.trimmed());
        } else if (isOption(line, QStringLiteral("reposdir"), value)) {
            m_reposdirs.clear();
            static QRegularExpression const blanks(QStringLiteral("[ \t\n]+"));
            for (QString const& dir :
                value.replace(QLatin1Char(','), QLatin1Char(' ')).split(blanks, Qt::SkipEmptyParts))
                m_reposdirs.append(Repo::ManagedRoot::under(dir));
        } else if (isOption(line, QStringLiteral("enabled"), value)) {
            m_mainEnabled = flagOf(value) == Repo::Entry::On;
        } else if (isOption(line, QStringLiteral("gpgcheck"), value)) {
            m_mainGpgcheck = flagOf(value) == Repo::Entry::On;
        }
        m_mainText += line + QLatin1Char('\n');
    }
}

bool YumConfIO::readRepoFile(FILE* file, QString const& path)
{
    m_readingPath = path;
    Repo::Entry entry;
    bool inSection = false;
    bool newToSession = false;
    int counter = 0;

    auto finish = [&]() {
        cleanupRead(entry);
        if (newToSession)
            applyUsedOptions(entry);
        m_repos.append(entry);
    };

    QString line;
    for (;;) {
        Result const result = readLogicalLine(file, line);
        if (result == Result::Error)
            return false;
        if (result == Result::EndOfFile)
            break;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                // No system call failed here.
                error(tr("Malformed section name in line: %1").arg(line), 0);
                return false;
            }
            if (inSection)
                finish();
            entry = Repo::Entry();
            entry.id = line.mid(1, line.size() - 2);
            entry.file = path;
            entry.position = ++counter;
            inSection = true;
            newToSession = !m_sessionEnabled.contains(entry.id);
            if (newToSession)
                m_sessionEnabled.insert(entry.id, m_mainEnabled);
            continue;
        }
        QString value;
        if (isOption(line, QStringLiteral("name"), value)) {
            entry.name = value;
        } else if (isOption(line, QStringLiteral("baseurl"), value)) {
            entry.baseurl = value;
        } else if (isOption(line, QStringLiteral("mirrorlist"), value)) {
            entry.mirrorlist = value;
        } else if (isOption(line, QStringLiteral("enabled"), value)) {
            entry.enabled = flagOf(value);
            if (inSection && newToSession)
                m_sessionEnabled.insert(entry.id, entry.enabled == Repo::Entry::On);
        } else if (isOption(line, QStringLiteral("gpgcheck"), value)) {
            entry.gpgcheck = flagOf(value);
        } else if (!line.isEmpty()) {
            entry.other += line + QLatin1Char('\n');
        }
    }
    if (inSection)
        finish();
    return true;
}

void YumConfIO::cleanupRead(Repo::Entry& entry)
{
    static QRegularExpression const separators(QStringLiteral("[ \t\n]+"));
    entry.baseurl.replace(separators, QStringLiteral("\n"));
}

void YumConfIO::applyUsedOptions(Repo::Entry const& entry)
{
    for (YumRepoEnabled const& request : m_repoEnabledPatterns) {
        if (request.matches(entry.id))
            m_sessionEnabled.insert(entry.id, request.enable);
    }
}

bool YumConfIO::read(QWidget* parent)
{
    m_parent = parent;
    m_mainText.clear();
    m_cachedir = Repo::ManagedRoot::under(QStringLiteral("/var/cache/dnf"));
    m_reposdirs = QStringList { Repo::ManagedRoot::under(QStringLiteral("/etc/yum.repos.d")),
        Repo::ManagedRoot::under(QStringLiteral("/etc/yum/repos.d")) };
    m_mainEnabled = true;
    m_mainGpgcheck = false;
    m_repos.clear();
    m_readComplete = false;
    m_readFiles.clear();

    QString const mainFile = fileName();
    m_pushedBack.clear();
    m_readingPath = mainFile;
    FILE* file = ::fopen(encoded(Repo::ManagedRoot::resolve(mainFile)).constData(), "re");
    if (!file) {
        int const saved = errno;
        error(tr("Unable to read yum configuration file %1").arg(mainFile), saved);
        return false;
    }
    bool const mainRead = readConfFile(file);
    ::fclose(file);
    if (!mainRead)
        return false;

    for (QString const& directory : std::as_const(m_reposdirs)) {
        QStringList names;
        if (!listRepoFiles(directory, names))
            continue;
        for (QString const& name : std::as_const(names)) {
            QString const path = directory + QLatin1Char('/') + name;
            struct stat st;
            if (statResolved(path, &st) != 0) {
                int const saved = errno;
                error(tr("Unable to stat repository configuration file %1").arg(path), saved);
                return false;
            }
            if (S_ISDIR(st.st_mode))
                continue;
            m_pushedBack.clear();
            file = ::fopen(encoded(Repo::ManagedRoot::resolve(path)).constData(), "re");
            if (!file) {
                int const saved = errno;
                error(tr("Unable to read repository configuration file %1").arg(path), saved);
                return false;
            }
            m_readFiles.insert(path);
            bool const repoRead = readRepoFile(file, path);
            ::fclose(file);
            if (!repoRead)
                return false;
        }
    }

    m_readComplete = true;
    Q_EMIT changed();
    return true;
}

// ---------------------------------------------------------------- writing

bool YumConfIO::hasEmptyId() const
{
    return std::any_of(
        m_repos.cbegin(), m_repos.cend(), [](auto const& entry) { return entry.id.isEmpty(); });
}

QString YumConfIO::getDuplicateId() const
{
    // Every pair counts, so an identifier held three times is listed three
    // times.
    QStringList duplicates;
    for (qsizetype i = 0; i < m_repos.size(); ++i) {
        for (qsizetype j = i + 1; j < m_repos.size(); ++j) {
            if (m_repos.at(i).id == m_repos.at(j).id)
                duplicates.append(m_repos.at(i).id);
        }
    }
    return duplicates.join(QLatin1String(", "));
}

bool YumConfIO::checkErrors()
{
    QString message;
    if (hasEmptyId())
        message = tr("A repository has no Identifier.  It will be removed.");
    QString const duplicates = getDuplicateId();
    if (!duplicates.isEmpty()) {
        if (!message.isEmpty())
            message += QLatin1Char('\n');
        message
            += tr("Two or more repositories have the same Identifier(s), %1.  Only one repository will be "
                  "applied for each Identifier.")
                   .arg(duplicates);
    }
    if (message.isEmpty())
        return true;
    message += tr("  Proceed?");

    QMessageBox box(QMessageBox::Critical, tr("Repository Editor"), message,
        QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return false;

    // The first entry of each identifier survives.
    for (qsizetype i = 0; i < m_repos.size();) {
        if (m_repos.at(i).id.isEmpty()) {
            m_repos.removeAt(i);
            continue;
        }
        QString const id = m_repos.at(i).id;
        for (qsizetype j = m_repos.size() - 1; j > i; --j) {
            if (m_repos.at(j).id == id)
                m_repos.removeAt(j);
        }
        ++i;
    }
    return true;
}

void YumConfIO::cleanupWrite(Repo::EntryList& list) const
{
    for (Repo::Entry& entry : list) {
        if (entry.file.isEmpty())
            entry.file = entry.id + QLatin1String(".repo");
        if (!entry.file.startsWith(QLatin1Char('/')) && !m_reposdirs.isEmpty())
            entry.file = m_reposdirs.first() + QLatin1Char('/') + entry.file;
        // One spelling per file, and never a file outside the managed root.
        entry.file = Repo::ManagedRoot::under(entry.file);
    }
}

bool YumConfIO::filePositionLessThan(Repo::Entry const& a, Repo::Entry const& b)
{
    if (a.file != b.file)
        return a.file < b.file;
    return a.position < b.position;
}

void YumConfIO::writeRepo(QByteArray& file, Repo::Entry const& entry) const
{
    auto put = [&](QString const& text) { file += text.toLatin1(); };
    put(QLatin1Char('[') + entry.id + QLatin1String("]\n"));
    if (!entry.name.isEmpty())
        put(QLatin1String("name=") + entry.name + QLatin1Char('\n'));
    if (!entry.baseurl.isEmpty()) {
        // Second and later URLs become continuation lines.
        QString urls = entry.baseurl;
        urls.replace(QLatin1Char('\n'), QLatin1String("\n        "));
        put(QLatin1String("baseurl=") + urls + QLatin1Char('\n'));
    }
    if (!entry.mirrorlist.isEmpty())
        put(QLatin1String("mirrorlist=") + entry.mirrorlist + QLatin1Char('\n'));
    if (entry.enabled != Repo::Entry::Unset)
        put(entry.enabled == Repo::Entry::On ? QLatin1String("enabled=1\n") : QLatin1String("enabled=0\n"));
    if (entry.gpgcheck != Repo::Entry::Unset)
        put(entry.gpgcheck == Repo::Entry::On ? QLatin1String("gpgcheck=1\n")
                                              : QLatin1String("gpgcheck=0\n"));
    if (!entry.other.isEmpty()) {
        put(entry.other);
        // Text typed into the editor may lack the last line feed; the next
        // section header must not end up on its line.
        if (!entry.other.endsWith(QLatin1Char('\n')))
            file += '\n';
    }
}

bool YumConfIO::holdsPassword(QByteArray const& content)
{
    static QRegularExpression const patterns(
        QStringLiteral("/buffet\\?[^&\\s]*=[^&\\s]*&[^&\\s]*=[^&\\s]*&path="
                       "|/rhel/[^/\\s]*=[^/\\s]*/[^/\\s]*=[^/\\s]*/"
                       // scheme://user:password@host
                       "|[A-Za-z][A-Za-z0-9+.-]*://[^/\\s@]*:[^/\\s@]*@"
                       // password=, proxy_password= and the like
                       "|^[ \\t]*[A-Za-z_]*password[ \\t]*[:=]"),
        QRegularExpression::MultilineOption);
    return patterns.match(QString::fromLatin1(content)).hasMatch();
}

bool YumConfIO::write(QWidget* parent)
{
    m_parent = parent;
    if (!m_readComplete) {
        error(tr("Internal error: the repository configuration was not read completely, so it is not "
                 "written"),
            0);
        return false;
    }
    if (!checkErrors())
        return false;
    cleanupWrite(m_repos);
    // Without a repository directory a bare file name has nowhere to go;
    // refuse before anything is touched.
    for (Repo::Entry const& entry : std::as_const(m_repos)) {
        if (!entry.file.startsWith(QLatin1Char('/'))) {
            error(tr("Unable to write repository configuration file %1").arg(entry.file), ENOENT);
            return false;
        }
    }

    Repo::EntryList sorted = m_repos;
    std::stable_sort(sorted.begin(), sorted.end(), filePositionLessThan);

    // Every file's new content, in write order.
    QString const mainFile = fileName();
    QList<QPair<QString, QByteArray>> contents;
    QSet<QString> written;
    for (Repo::Entry const& entry : std::as_const(sorted)) {
        if (contents.isEmpty() || contents.last().first != entry.file) {
            QByteArray start;
            if (entry.file == mainFile)
                start = m_mainText.toLatin1();
            contents.append({ entry.file, start });
            written.insert(entry.file);
        } else {
            contents.last().second += '\n';
        }
        writeRepo(contents.last().second, entry);
    }
    if (!written.contains(mainFile)) {
        contents.append({ mainFile, m_mainText.toLatin1() });
        written.insert(mainFile);
    }

    // Two names for one file (a link and its target) must give one content,
    // or the second rename would drop the sections of the first.
    QList<QPair<QString, QByteArray>> files;
    QHash<QString, qsizetype> byTarget;
    for (auto const& [path, content] : std::as_const(contents)) {
        QString const target = Repo::ManagedRoot::resolve(path);
        auto const known = byTarget.constFind(target);
        if (known != byTarget.cend()) {
            files[*known].second += '\n' + content;
        } else {
            byTarget.insert(target, files.size());
            files.append({ path, content });
        }
    }

    Repo::FileReplacer replacer;
    for (auto const& [path, content] : std::as_const(files)) {
        if (!replacer.stage(path, content, holdsPassword(content))) {
            error(tr("Unable to write repository configuration file %1").arg(replacer.failedPath()),
                replacer.failedErrno());
            return false;
        }
    }
    if (!replacer.commit()) {
        error(tr("Unable to write repository configuration file %1").arg(replacer.failedPath()),
            replacer.failedErrno());
        return false;
    }
    return removeUnusedFiles(written);
}

bool YumConfIO::removeUnusedFiles(QSet<QString> const& written)
{
    // A written file may be reached under another name (a hard link, or the
    // target of a link that was written through); that name must survive too.
    QSet<QPair<dev_t, ino_t>> writtenFiles;
    for (QString const& path : written) {
        struct stat st;
        if (statResolved(path, &st) == 0)
            writtenFiles.insert({ st.st_dev, st.st_ino });
    }

    Repo::FileReplacer remover;
    for (QString const& directory : std::as_const(m_reposdirs)) {
        QStringList names;
        if (!listRepoFiles(directory, names))
            continue;
        for (QString const& name : std::as_const(names)) {
            QString const path = directory + QLatin1Char('/') + name;
            if (!m_readFiles.contains(path))
                continue;
            struct stat st;
            if (statResolved(path, &st) != 0) {
                int const saved = errno;
                error(tr("Unable to stat repository configuration file %1").arg(path), saved);
                return false;
            }
            if (S_ISDIR(st.st_mode) || written.contains(path))
                continue;
            struct stat own;
            if (::lstat(encoded(path).constData(), &own) == 0
                && writtenFiles.contains({ own.st_dev, own.st_ino }))
                continue;
            if (!remover.remove(path)) {
                error(
                    tr("Unable to unlink repository configuration file %1").arg(path), remover.failedErrno());
                return false;
            }
            m_readFiles.remove(path);
        }
    }
    // A later write without a new read judges the files as they are now.
    m_readFiles.unite(written);
    return true;
}

// ---------------------------------------------------------------- failures

void YumConfIO::error(QString const& message, int errorNumber)
{
    QMessageBox::critical(m_parent, tr("SORVAN Repository Editor Error"),
        message
            + tr("; errno = %1 (%2).").arg(errorNumber).arg(QString::fromLocal8Bit(::strerror(errorNumber))),
        QMessageBox::Ok);
}
