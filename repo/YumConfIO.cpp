#include "repo/YumConfIO.h"

#include "repo/FileReplacer.h"
#include "repo/ManagedRoot.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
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

// The whole file, or errno on failure.  Reading it at once lets the write
// later tell whether another program changed it meanwhile.
int slurp(QString const& path, QByteArray& content, bool& opened)
{
    content.clear();
    opened = false;
    FILE* file = ::fopen(encoded(Repo::ManagedRoot::resolve(path)).constData(), "re");
    if (!file)
        return errno;
    opened = true;
    char buffer[65536];
    size_t got;
    while ((got = ::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, qsizetype(got));
    int const failure = ::ferror(file) ? errno : 0;
    ::fclose(file);
    return failure;
}

bool isUtf8(QByteArray const& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString const text = decoder.decode(bytes);
    return !decoder.hasError();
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
                fail(tr("Error reading repository configuration file %1").arg(m_readingPath), saved);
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
    line = m_readingUtf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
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
                fail(tr("Malformed section name in line: %1").arg(line), 0);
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

YumConfIO::FileRead YumConfIO::readFile(QString const& path, bool mainFile)
{
    QByteArray content;
    bool opened = false;
    int const failure = slurp(path, content, opened);
    if (!opened) {
        errno = failure;
        return FileRead::Unopened;
    }
    if (failure != 0) {
        error(tr("Error reading repository configuration file %1").arg(path), failure);
        return FileRead::Failed;
    }
    m_readContents.insert(path, content);
    QString message;
    if (!parse(path, content, mainFile, &message)) {
        error(message, m_failureErrno);
        return FileRead::Failed;
    }
    return FileRead::Done;
}

bool YumConfIO::parse(QString const& path, QByteArray const& content, bool mainFile, QString* failure)
{
    // Files written today are UTF-8; an older one in Latin-1 is read, and
    // written back, byte for byte as it was.
    m_readingUtf8 = isUtf8(content);
    if (m_readingUtf8)
        m_utf8Files.insert(path);

    m_pushedBack.clear();
    m_readingPath = path;
    m_failure.clear();
    m_failureErrno = 0;
    // A read-only stream: fmemopen() never writes through the pointer.
    FILE* file = ::fmemopen(const_cast<char*>(content.constData()), size_t(content.size()), "r");
    bool parsed = false;
    if (!file) {
        int const saved = errno;
        fail(tr("Error reading repository configuration file %1").arg(path), saved);
    } else {
        parsed = mainFile ? readConfFile(file) : readRepoFile(file, path);
        ::fclose(file);
    }
    if (!parsed && failure)
        *failure = m_failure;
    return parsed;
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
    m_readContents.clear();
    m_utf8Files.clear();

    QString const mainFile = fileName();
    switch (readFile(mainFile, true)) {
    case FileRead::Unopened:
        error(tr("Unable to read yum configuration file %1").arg(mainFile), errno);
        return false;
    case FileRead::Failed:
        return false;
    case FileRead::Done:
        break;
    }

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
            // Only regular files: a FIFO or a device would block the read.
            if (!S_ISREG(st.st_mode))
                continue;
            m_readFiles.insert(path);
            switch (readFile(path, false)) {
            case FileRead::Unopened:
                error(tr("Unable to read repository configuration file %1").arg(path), errno);
                return false;
            case FileRead::Failed:
                return false;
            case FileRead::Done:
                break;
            }
        }
    }

    m_readComplete = true;
    m_readRepos = m_repos;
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

QString YumConfIO::fileText(QString head, Repo::EntryList const& entries)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            head += QLatin1Char('\n');
        writeRepo(head, entries.at(i));
    }
    return head;
}

void YumConfIO::writeRepo(QString& file, Repo::Entry const& entry)
{
    auto put = [&](QString const& text) { file += text; };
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
            file += QLatin1Char('\n');
    }
}

bool YumConfIO::utf8File(QString const& path) const
{
    return m_utf8Files.contains(path) || !m_readContents.contains(path);
}

QByteArray YumConfIO::encodeFor(QString const& path, QString const& text) const
{
    if (utf8File(path))
        return text.toUtf8();
    // Once the lines that held the bytes UTF-8 cannot hold are gone (those
    // before the first section are not written), the Latin-1 bytes may read
    // as UTF-8, and as other characters: such a text is written as UTF-8.
    QByteArray const latin1 = text.toLatin1();
    return isUtf8(latin1) ? text.toUtf8() : latin1;
}

bool YumConfIO::checkEntries(QWidget* parent)
{
    m_parent = parent;
    // dnf's own rule; $variables are expanded before it checks.
    static QRegularExpression const variables(QStringLiteral("\\$(\\{\\w+\\}|\\w+)"));
    static QRegularExpression const badChar(QStringLiteral("[^A-Za-z0-9_.:-]"));
    static QRegularExpression const metalink(
        QStringLiteral("^metalink[ \t]*[:=][ \t]*\\S"), QRegularExpression::MultilineOption);
    static QRegularExpression const halfQuery(QStringLiteral("/buffet\\?[^&\\s]*=[^&\\s]*&path="));
    static QRegularExpression const pathPair(QStringLiteral("/rhel/[^/\\s]*=[^/\\s]*/"));
    static QRegularExpression const wholePath(QStringLiteral("/rhel/[^/\\s]*=[^/\\s]*/[^/\\s]*=[^/\\s]*/"));
    auto halfBuffet = [&](QString const& urls) {
        if (urls.contains(halfQuery))
            return true;
        // Every "/rhel/key=value/" must go on with a second pair.
        for (auto it = pathPair.globalMatch(urls); it.hasNext();) {
            auto const match = it.next();
            if (wholePath.match(urls, match.capturedStart()).capturedStart() != match.capturedStart())
                return true;
        }
        return false;
    };

    for (Repo::Entry const& entry : std::as_const(m_repos)) {
        // What the files already hold is dnf's to judge; only what was
        // added or edited here is checked.
        if (m_readRepos.contains(entry))
            continue;
        QString const bare = QString(entry.id).remove(variables);
        auto const bad = badChar.match(bare);
        if (bad.hasMatch()) {
            refuse(tr("The Identifier \"%1\" contains \"%2\", which dnf does not accept in an "
                      "identifier: use letters, digits and the characters - _ . : only.  Nothing was "
                      "written.")
                       .arg(entry.id, bad.captured()));
            return false;
        }
        if (entry.baseurl.trimmed().isEmpty() && entry.mirrorlist.trimmed().isEmpty()
            && !entry.other.contains(metalink)) {
            refuse(tr("Repository %1 has no URLs and no Mirror list URL, so dnf cannot use it.  Nothing "
                      "was written.")
                       .arg(entry.id));
            return false;
        }
        if (entry.other.startsWith(QLatin1Char('[')) || entry.other.contains(QLatin1String("\n["))) {
            refuse(
                tr("The Other Options of repository %1 have a line beginning with \"[\", which would start "
                   "a new section.  Nothing was written.")
                    .arg(entry.id));
            return false;
        }
        for (auto const& [urls, field] : { std::pair { entry.baseurl, tr("URLs") },
                 std::pair { entry.mirrorlist, tr("Mirror list URL") } }) {
            if (halfBuffet(urls)) {
                refuse(tr("Repository %2 has a buffet authentication URL in its %1 with only one of the "
                          "two key=value pairs; it needs both, the name and the password.  Nothing was "
                          "written.")
                           .arg(field, entry.id));
                return false;
            }
        }
    }
    return true;
}

bool YumConfIO::checkFiles(QList<QPair<QString, QByteArray>> const& files, QSet<QString> const& removed)
{
    auto unchanged = [&](QString const& path) {
        QByteArray now;
        bool opened = false;
        int const failure = slurp(path, now, opened);
        auto const known = m_readContents.constFind(path);
        if (known == m_readContents.cend()) {
            // What cannot be opened, or is no file (a directory), is the
            // writer's to report.
            struct stat st;
            return !opened || (statResolved(path, &st) == 0 && !S_ISREG(st.st_mode));
        }
        return opened && failure == 0 && now == *known;
    };
    for (auto const& file : files) {
        if (unchanged(file.first))
            continue;
        refuse((m_readContents.contains(file.first)
                       ? tr("Repository configuration file %1 was changed by another program after SORVAN "
                            "read it.")
                       : tr("Repository configuration file %1 was made by another program after SORVAN "
                            "read the configuration."))
                   .arg(file.first)
            + tr("  Nothing was written, so that those changes are not lost.  Use Reset All to read the "
                 "files again, then repeat your changes."));
        return false;
    }
    for (QString const& path : removed) {
        struct stat st;
        if (unchanged(path) || (::lstat(encoded(path).constData(), &st) != 0 && errno == ENOENT))
            continue;
        refuse(tr("Repository configuration file %1 was changed by another program after SORVAN read it.  "
                  "Nothing was written, so that those changes are not lost.  Use Reset All to read the "
                  "files again, then repeat your changes.")
                   .arg(path));
        return false;
    }
    return true;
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

bool YumConfIO::write(QWidget* parent, bool checkEdited)
{
    m_parent = parent;
    if (!m_readComplete) {
        error(tr("Internal error: the repository configuration was not read completely, so it is not "
                 "written"),
            0);
        return false;
    }
    if (!checkErrors() || (checkEdited && !checkEntries(parent)))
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

    // Every file's new text, in write order.
    QString const mainFile = fileName();
    QList<QPair<QString, QString>> texts;
    QSet<QString> written;
    QList<QPair<QString, Repo::EntryList>> byFile;
    for (Repo::Entry const& entry : std::as_const(sorted)) {
        if (byFile.isEmpty() || byFile.last().first != entry.file) {
            byFile.append({ entry.file, {} });
            written.insert(entry.file);
        }
        byFile.last().second.append(entry);
    }
    for (auto const& [path, entries] : std::as_const(byFile))
        texts.append({ path, fileText(path == mainFile ? m_mainText : QString(), entries) });
    if (!written.contains(mainFile)) {
        texts.append({ mainFile, m_mainText });
        written.insert(mainFile);
    }

    // Two names for one file (a link and its target) must give one content,
    // or the second rename would drop the sections of the first.
    QList<QPair<QString, QByteArray>> files;
    QHash<QString, qsizetype> byTarget;
    for (auto const& [path, text] : std::as_const(texts)) {
        if (!utf8File(path)
            && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xff; })) {
            refuse(tr("Repository configuration file %1 is written in Latin-1, which cannot hold every "
                      "character of the repositories placed in it.  Nothing was written.")
                       .arg(path));
            return false;
        }
        QString const target = Repo::ManagedRoot::resolve(path);
        auto const known = byTarget.constFind(target);
        if (known != byTarget.cend()) {
            files[*known].second += '\n' + encodeFor(files.at(*known).first, text);
        } else {
            byTarget.insert(target, files.size());
            files.append({ path, encodeFor(path, text) });
        }
    }
    QSet<QString> removed;
    for (QString const& path : std::as_const(m_readFiles)) {
        if (!written.contains(path))
            removed.insert(path);
    }
    if (!checkFiles(files, removed))
        return false;

    Repo::FileReplacer replacer;
    for (auto const& [path, content] : std::as_const(files)) {
        if (!replacer.stage(path, content, holdsPassword(content))) {
            error(tr("Unable to write repository configuration file %1").arg(replacer.failedPath()),
                replacer.failedErrno());
            return false;
        }
    }
    bool const committed = replacer.commit();
    // What this write put on disk is what the next one must find there,
    // also after a failure part way.
    for (auto const& [path, content] : std::as_const(files)) {
        QByteArray now;
        bool opened = false;
        if (!committed && (slurp(path, now, opened) != 0 || now != content))
            continue;
        // As the next read would take it: a Latin-1 file written as UTF-8
        // (see encodeFor()) is one from now on.
        if (utf8File(path) || isUtf8(content))
            m_utf8Files.insert(path);
        m_readContents.insert(path, content);
    }
    if (!committed) {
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
            m_readContents.remove(path);
        }
    }
    // A later write without a new read judges the files as they are now.
    m_readFiles.unite(written);
    return true;
}

// ---------------------------------------------------------------- failures

void YumConfIO::refuse(QString const& message)
{
    QMessageBox::critical(m_parent, tr("SORVAN Repository Editor Error"), message, QMessageBox::Ok);
}

void YumConfIO::fail(QString const& message, int errorNumber)
{
    m_failure = message;
    m_failureErrno = errorNumber;
}

void YumConfIO::error(QString const& message, int errorNumber)
{
    QMessageBox::critical(m_parent, tr("SORVAN Repository Editor Error"),
        message
            + tr("; errno = %1 (%2).").arg(errorNumber).arg(QString::fromLocal8Bit(::strerror(errorNumber))),
        QMessageBox::Ok);
}
