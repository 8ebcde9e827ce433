/*
 * Limits the calling thread to a list of file system places through Landlock. enginePathRules
 * turns the movie folder, the program's own folder, the X11 cookie and a fixed table into paths
 * with an access level. restrictToPaths asks the kernel for its Landlock version, declares the
 * listed rights up to that version as handled, adds a rule per path and then enforces the set. A
 * handled right is refused wherever no rule grants it, so the version table decides what is closed
 * and the path rules only open places again. Problems are collected as text in the outcome.
 */
#include "sandbox/filerules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace sandbox {

namespace {

// Debian 12's kernel headers stop at Landlock version 2: the later rights are spelled out here.
constexpr quint64 truncateRight = 1ULL << 14;
constexpr quint64 deviceIoctlRight = 1ULL << 15;
// Network rights and scopes go in fields of their own, so these bits may repeat file system bits
// or each other: connectTcpRight and signalScope are both 2.
constexpr quint64 bindTcpRight = 1ULL << 0;
constexpr quint64 connectTcpRight = 1ULL << 1;
constexpr quint64 signalScope = 1ULL << 1;

// Passed to the kernel as raw memory, so the order and width of the fields are fixed.
// restrictToPaths cuts the block at their offsets: 8 bytes up to version 3, 16 for versions 4 and
// 5, 24 from version 6.
struct RulesetAttributes
{
    quint64 handledFilesystem = 0;
    quint64 handledNetwork = 0;
    quint64 scoped = 0;
};

// What one Landlock version added. Entries must stay in ascending order of abi, because
// restrictToPaths stops at the first one newer than the kernel.
struct RightsSince
{
    int abi;
    quint64 filesystem;
    quint64 network;
    quint64 scoped;
};

// Abstract local sockets stay open: the X server and the launcher's channel may use them.
constexpr std::array rightsByVersion = {
    RightsSince{1, (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1, 0, 0},
    RightsSince{2, LANDLOCK_ACCESS_FS_REFER, 0, 0},
    RightsSince{3, truncateRight, 0, 0},
    RightsSince{4, 0, bindTcpRight | connectTcpRight, 0},
    RightsSince{5, deviceIoctlRight, 0, 0},
    RightsSince{6, 0, 0, signalScope},
};

// The rights that apply to a non-directory. addRule cuts down to these because the kernel rejects
// a rule that gives directory rights, such as READ_DIR, to a plain file.
constexpr quint64 fileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                               LANDLOCK_ACCESS_FS_READ_FILE | truncateRight | deviceIoctlRight;
constexpr quint64 readRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// The mask is required: the kernel refuses a rule naming a right that the ruleset does not handle.
// ReadWrite is every handled right, execution included.
quint64 rightsFor(Access access, quint64 handled)
{
    switch (access) {
    case Access::Read:
        return readRights & handled;
    case Access::ReadExecute:
        return (readRights | LANDLOCK_ACCESS_FS_EXECUTE) & handled;
    case Access::ReadWrite:
        return handled;
    }
    return 0;
}

QString systemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

enum class Base { Root, Home, ConfigHome, DataHome, CacheHome, RuntimeFolder };

// For Base::Root the path is absolute and used as it stands; for the others it is relative to the
// base, and an empty one means the base folder itself.
struct PlaceRule
{
    Base base;
    const char *path;
    Access access;
};

constexpr std::array enginePlaces = {
    PlaceRule{Base::Root, "/usr", Access::ReadExecute},
    PlaceRule{Base::Root, "/lib", Access::ReadExecute},
    PlaceRule{Base::Root, "/lib64", Access::ReadExecute},
    PlaceRule{Base::Root, "/etc", Access::Read},
    PlaceRule{Base::Root, "/proc", Access::Read},
    PlaceRule{Base::Root, "/sys", Access::Read},
    PlaceRule{Base::Root, "/dev", Access::ReadWrite},
    PlaceRule{Base::Root, "/var/cache/fontconfig", Access::Read},
    PlaceRule{Base::RuntimeFolder, "", Access::ReadWrite},
    PlaceRule{Base::ConfigHome, "pulse", Access::Read},
    PlaceRule{Base::DataHome, "fonts", Access::Read},
    PlaceRule{Base::Home, ".fonts", Access::Read},
    PlaceRule{Base::CacheHome, "fontconfig", Access::Read},
};

// A set variable wins; otherwise the fallback lies under home. With neither, the result is empty
// and enginePathRules drops the place.
QByteArray environmentFolder(const char *variable, const QByteArray &home, const char *fallback)
{
    const QByteArray set = qgetenv(variable);
    if (!set.isEmpty())
        return set;
    return home.isEmpty() ? QByteArray() : home + '/' + fallback;
}

QByteArray baseFolder(Base base, const QByteArray &home)
{
    switch (base) {
    case Base::Root:
        return {};
    case Base::Home:
        return home;
    case Base::ConfigHome:
        return environmentFolder("XDG_CONFIG_HOME", home, ".config");
    case Base::DataHome:
        return environmentFolder("XDG_DATA_HOME", home, ".local/share");
    case Base::CacheHome:
        return environmentFolder("XDG_CACHE_HOME", home, ".cache");
    case Base::RuntimeFolder:
        return qgetenv("XDG_RUNTIME_DIR");
    }
    return {};
}

QByteArray programFolder()
{
    char target[4096];
    const ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0)
        return {};
    // readlink adds no terminating NUL, so the length is handed over explicitly.
    const QByteArray program(target, length);
    return program.left(program.lastIndexOf('/'));
}

// Adds one rule; empty on success or when the place does not exist.
QString addRule(int ruleset, const PathRule &rule, quint64 handled)
{
    const int fd = open(rule.path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? QString() : systemError(rule.path.constData(), errno);
    struct stat status
    {
    };
    fstat(fd, &status);
    quint64 rights = rightsFor(rule.access, handled);
    // A plain X11 cookie file comes in with READ_FILE and READ_DIR and keeps only READ_FILE.
    if (!S_ISDIR(status.st_mode))
        rights &= fileRights;
    landlock_path_beneath_attr beneath{rights, fd};
    const long added = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
    // close() may overwrite errno, so it is saved first.
    const int error = errno;
    close(fd);
    return added == 0 ? QString() : systemError(rule.path.constData(), error);
}

} // namespace

std::vector<PathRule> enginePathRules(const QString &movieFolder)
{
    const QByteArray home = qgetenv("HOME");
    std::vector<PathRule> rules = {{QFile::encodeName(QDir::cleanPath(movieFolder)), Access::Read}};
    if (const QByteArray folder = programFolder(); !folder.isEmpty())
        rules.push_back({folder, Access::ReadExecute});
    // Qt's X11 connection reads the server's cookie.
    const QByteArray authority = qgetenv("XAUTHORITY");
    if (!authority.isEmpty() || !home.isEmpty())
        rules.push_back({authority.isEmpty() ? home + "/.Xauthority" : authority, Access::Read});
    for (const PlaceRule &place : enginePlaces) {
        if (place.base == Base::Root) {
            rules.push_back({place.path, place.access});
            continue;
        }
        // An empty base must not get through: "pulse" under it would become "/pulse", a different
        // place.
        const QByteArray base = baseFolder(place.base, home);
        if (!base.isEmpty())
            rules.push_back({*place.path ? base + '/' + place.path : base, place.access});
    }
    return rules;
}

LandlockOutcome restrictToPaths(const std::vector<PathRule> &rules)
{
    LandlockOutcome outcome;
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 0) {
        outcome.shortfalls << (errno == EOPNOTSUPP ? QStringLiteral("Landlock is turned off in this kernel")
                                                   : systemError("Landlock", errno));
        return outcome;
    }
    outcome.abi = int(abi);
    RulesetAttributes attributes;
    // On version 3 this gathers file system bits 0 to 14 and no network or scope bits.
    for (const RightsSince &since : rightsByVersion) {
        if (since.abi > abi)
            break;
        attributes.handledFilesystem |= since.filesystem;
        attributes.handledNetwork |= since.network;
        attributes.scoped |= since.scoped;
    }
    // Older kernels take the shorter attribute block of their own version.
    const std::size_t size = abi >= 6   ? sizeof attributes
                             : abi >= 4 ? offsetof(RulesetAttributes, scoped)
                                        : offsetof(RulesetAttributes, handledNetwork);
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0) {
        outcome.shortfalls << systemError("Landlock ruleset", errno);
        return outcome;
    }
    // A rule that fails is only noted; its place stays closed unless another rule covers it.
    for (const PathRule &rule : rules) {
        if (const QString failed = addRule(ruleset, rule, attributes.handledFilesystem); !failed.isEmpty())
            outcome.shortfalls << failed;
    }
    if (syscall(SYS_landlock_restrict_self, ruleset, 0) == 0) {
        outcome.filesConfined = true;
        // No network rule is added above, so handling the TCP rights already means refusing them
        // for every port.
        outcome.tcpRefused = attributes.handledNetwork != 0;
    } else {
        outcome.shortfalls << systemError("Landlock restrict", errno);
    }
    close(ruleset);
    return outcome;
}

} // namespace sandbox
