// Data folders on file systems that cannot keep shared tables safe (SMB/CIFS, FUSE, NFS mounted
// without what shared tables need, or twice on one machine) are refused before anything of them is
// read or written; local disks and NFS 4 mounted once with "actimeo=0" are opened as always. The
// file system's type and the machine's mount table are given through the engine's seams, so the
// cases run on any disk.
#include "dbtest.h"

#include "platform/db/filesystem.h"
#include "platform/db/maintenance.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace dbtest;
namespace ErrorCode = db::ErrorCode;
namespace fsmagic = db::fsmagic;
using db::Table;

namespace {

// Every entry under the folder with its bytes: a leftover swept or a byte written shows.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        entries.insert(QDir(folder).relativeFilePath(p),
                       QFileInfo(p).isDir() ? QByteArray("<dir>") : readAll(p));
    }
    return entries;
}

class FolderFileSystem : public DbTest {
protected:
    QHash<QString, quint32> types; // canonical folder -> statfs number; ext4 when not named
    QHash<QString, QString> options; // canonical folder on NFS -> its mount's options
    QByteArray moreMounts; // lines of other mounts of the machine
    QHash<QString, int> asked;
    db::FileSystemTypeReader previous;
    db::MountTableReader previousMounts;

    void SetUp() override
    {
        previous = install();
        previousMounts =
            db::setMountTableReader([this]() -> std::optional<QByteArray> { return mountTable(); });
    }
    void TearDown() override
    {
        db::setFileSystemTypeReader(previous);
        db::setMountTableReader(previousMounts);
    }

    // The machine's mounts: the root disk, each folder put on NFS mounted from a server folder of
    // its name ("srv:/nfs-v3" for the folder "nfs-v3"), each a file system of its own (its device
    // number deviceOf), then the others.
    QByteArray mountTable() const
    {
        QByteArray table = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        for (const QString &folder : nfsFolders)
            table += QStringLiteral("%1 21 %2 / %3 rw,relatime shared:7 - nfs4 srv:/%4 %5\n")
                         .arg(100 + nfsFolders.indexOf(folder))
                         .arg(deviceOf(folder), folder, QFileInfo(folder).fileName(),
                              options.value(folder, kGoodOptions))
                         .toUtf8();
        return table + moreMounts;
    }
    QString deviceOf(const QString &canonical) const
    {
        return QStringLiteral("0:%1").arg(60 + nfsFolders.indexOf(canonical));
    }
    QStringList nfsFolders;
    static inline const QString kGoodOptions =
        QStringLiteral("rw,vers=4.2,acregmin=0,acregmax=0,acdirmin=0,acdirmax=0,hard,proto=tcp,"
                       "clientaddr=10.0.0.2,local_lock=none,addr=10.0.0.1");

    db::FileSystemTypeReader install()
    {
        return db::setFileSystemTypeReader([this](const QString &folder) {
            ++asked[folder];
            return std::optional<quint32>(types.value(folder, fsmagic::kExt4));
        });
    }
    // The folder as the engine names it, now on a file system of that type (answers kept so far
    // are forgotten, as after a restart of the program).
    QString putOn(const QString &folder, quint32 type)
    {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        types.insert(canonical, type);
        if (type == fsmagic::kNfs && !nfsFolders.contains(canonical))
            nfsFolders << canonical;
        install();
        return canonical;
    }
    // A folder with an indexed table of one record.
    QString makeDataFolder(const QString &name)
    {
        const QString sub = QDir(folder()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(sub));
        db::TableLayout layout = clientLayout();
        layout.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
        db::createTable(sub, layout);
        {
            Table t;
            t.open(sub, QStringLiteral("cliente"));
            addClient(t, QStringLiteral("000001"), QStringLiteral("Ferretería Ruiz"));
        }
        return sub;
    }
    // A work folder whose builder died, there: the first opener of a safe folder sweeps it.
    static void leaveDeadWork(const QString &sub)
    {
        EXPECT_TRUE(QDir(sub).mkdir(QStringLiteral(".qn-0001-dead")));
    }
};

// Expects statement to be refused as an unsafe file system, with a message that names the folder,
// the kind of share and what to do.
#define EXPECT_REFUSED(statement, canonical, kind)                                                 \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "not refused: " #statement;                                           \
        } catch (const db::EngineError &e) {                                                       \
            EXPECT_EQ(e.code(), ErrorCode::UnsafeFileSystem) << e.message().toStdString();         \
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(canonical)))             \
                << e.message().toStdString();                                                      \
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(kind)))                           \
                << e.message().toStdString();                                                      \
            EXPECT_TRUE(e.message().contains(QStringLiteral("disco local")))                       \
                << e.message().toStdString();                                                      \
        }                                                                                          \
    } while (0)

TEST_F(FolderFileSystem, SmbAndFuseFoldersAreRefusedUntouchedWhileLocalAndNfsOpen)
{
    struct Case {
        const char *name;
        quint32 type;
        const char *refusedAs; // nullptr: opened as on a local disk
        const char *mountOptions = nullptr; // for NFS: the mount's, when not the fixture's
        // For NFS: another mount of the machine; "%1" stands for the name of the folder's own
        // server folder, "%2" for its mount's device number.
        const char *otherMount = nullptr;
    };
    const Case cases[] = {
        {"cifs", fsmagic::kCifs, "SMB/CIFS"},
        {"smb3", fsmagic::kSmb2, "SMB/CIFS"},
        {"smbfs", fsmagic::kSmb, "SMB/CIFS"},
        {"fuse", fsmagic::kFuse, "FUSE"},
        {"ext4", fsmagic::kExt4, nullptr},
        {"tmpfs", fsmagic::kTmpfs, nullptr},
        {"btrfs", fsmagic::kBtrfs, nullptr},
        {"xfs", fsmagic::kXfs, nullptr},
        {"nfs-actimeo", fsmagic::kNfs, nullptr},
        {"nfs-noac", fsmagic::kNfs, nullptr, "rw,sync,vers=4.1,hard,noac,local_lock=none"},
        {"nfs-cached", fsmagic::kNfs, "actimeo=0", "rw,vers=4.2,hard,local_lock=none"},
        {"nfs-v3", fsmagic::kNfs, "NFS 3", "rw,vers=3,acdirmax=0,local_lock=none"},
        {"nfs-locallock", fsmagic::kNfs, "local_lock=all", "rw,vers=4.2,acdirmax=0,local_lock=all"},
        {"nfs-nosharecache", fsmagic::kNfs, "nosharecache",
         "rw,vers=4.2,acdirmax=0,nosharecache,local_lock=none,addr=10.0.0.1"},
        // The same export mounted a second time with caches of its own (another file system
        // copy), by the server's address or its name as the mount options resolve it, whole or a
        // folder above the data folder's.
        {"nfs-twice", fsmagic::kNfs, "/mnt/otra", nullptr,
         "90 21 0:90 / /mnt/otra rw - nfs4 srv:/%1 rw,vers=4.2,acdirmax=0,"
         "nosharecache,addr=10.0.0.1"},
        {"nfs-twice-by-address", fsmagic::kNfs, "/mnt/otra", nullptr,
         "90 21 0:90 / /mnt/otra rw - nfs4 10.0.0.1:/%1/ rw,vers=4.2,acdirmax=0"},
        {"nfs-twice-above", fsmagic::kNfs, "/mnt/todo", nullptr,
         "90 21 0:90 / /mnt/todo rw - nfs4 srv:/ rw,vers=4.2,acdirmax=0,addr=10.0.0.1"},
        // The same copy bound elsewhere, another folder of the server, another server.
        {"nfs-bound", fsmagic::kNfs, nullptr, nullptr,
         "90 21 %2 / /mnt/otra rw - nfs4 srv:/%1 rw,vers=4.2,acdirmax=0,addr=10.0.0.1"},
        {"nfs-elsewhere", fsmagic::kNfs, nullptr, nullptr,
         "90 21 0:90 / /mnt/otra rw - nfs4 srv:/%1-copia rw,vers=4.2,addr=10.0.0.1"},
        {"nfs-other-server", fsmagic::kNfs, nullptr, nullptr,
         "90 21 0:90 / /mnt/otra rw - nfs4 otro:/%1 rw,vers=4.2,addr=10.0.0.9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sub = makeDataFolder(QString::fromLatin1(c.name));
        if (c.mountOptions)
            options.insert(QFileInfo(sub).canonicalFilePath(), QString::fromLatin1(c.mountOptions));
        const QString canonical = putOn(sub, c.type);
        moreMounts = c.otherMount ? QString::fromLatin1(c.otherMount)
                                        .arg(QString::fromLatin1(c.name), deviceOf(canonical))
                                        .toUtf8()
                                  : QByteArray();
        Table t;
        if (c.refusedAs) {
            auto before = snapshot(sub);
            EXPECT_REFUSED(t.open(sub, QStringLiteral("CLIENTE")), canonical, c.refusedAs);
            EXPECT_FALSE(t.isOpen());
            EXPECT_REFUSED(t.open(sub, QStringLiteral("CLIENTE"), {}, Table::Access::ReadOnly),
                           canonical, c.refusedAs);
            EXPECT_EQ(snapshot(sub), before);
            // With work for an opener to finish, the refusal still comes first.
            leaveDeadWork(sub);
            putOn(sub, c.type);
            before = snapshot(sub);
            EXPECT_REFUSED(t.open(sub, QStringLiteral("CLIENTE")), canonical, c.refusedAs);
            EXPECT_REFUSED(t.open(sub, QStringLiteral("FALTA")), canonical, c.refusedAs);
            EXPECT_REFUSED(db::createTable(sub, clientLayout("NUEVA")), canonical, c.refusedAs);
            EXPECT_REFUSED(db::packTable(sub, QStringLiteral("CLIENTE")), canonical, c.refusedAs);
            EXPECT_REFUSED(db::dropTable(sub, QStringLiteral("CLIENTE")), canonical, c.refusedAs);
            EXPECT_EQ(snapshot(sub), before);
        } else {
            leaveDeadWork(sub);
            t.open(sub, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
            EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(),
                      QStringLiteral("Ferretería Ruiz"));
            EXPECT_FALSE(QFileInfo::exists(QDir(sub).filePath(QStringLiteral(".qn-0001-dead"))));
            db::createTable(sub, clientLayout("NUEVA"));
        }
    }
}

TEST(NfsMount, TheMountHoldingAFolderIsReadFromTheMountTable)
{
    // As /proc/self/mountinfo writes them: optional fields before "-" (none, or several), spaces
    // escaped, the mount's own options then the file system's; the last of two mounts on one point
    // is on top.
    const QByteArray table =
        "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
        "40 21 0:50 / /mnt/datos rw,relatime shared:9 - nfs4 srv:/datos "
        "rw,vers=4.2,local_lock=none\n"
        "41 21 0:51 / /mnt/datos rw - nfs4 srv:/datos rw,vers=4.2,acdirmax=0,addr=10.0.0.1\n"
        "42 21 0:52 /sub /mnt/datos\\040viejos rw,nosuid shared:3 master:2 - nfs srv:/otra "
        "rw,vers=3\n"
        "43 21 0:53 / /mnt/corta rw - tmpfs\n"; // no file-system options: not a whole line
    const QList<db::MountEntry> mounts = db::mountEntries(table);
    ASSERT_EQ(mounts.size(), 4);
    EXPECT_EQ(mounts[3].root, QStringLiteral("/sub"));
    EXPECT_EQ(mounts[3].point, QStringLiteral("/mnt/datos viejos"));
    EXPECT_EQ(mounts[3].type, QStringLiteral("nfs"));
    EXPECT_EQ(mounts[3].source, QStringLiteral("srv:/otra"));
    EXPECT_EQ(mounts[3].device, QStringLiteral("0:52"));
    struct Case {
        const char *folder;
        const char *options;
    };
    const Case cases[] = {
        {"/mnt/datos", "rw,rw,vers=4.2,acdirmax=0,addr=10.0.0.1"},
        {"/mnt/datos/00001", "rw,rw,vers=4.2,acdirmax=0,addr=10.0.0.1"},
        {"/mnt/datos viejos/00001", "rw,nosuid,rw,vers=3"},
        {"/mnt/datosx", "rw,relatime,rw,errors=remount-ro"},
        {"/home", "rw,relatime,rw,errors=remount-ro"},
    };
    for (const Case &c : cases) {
        const auto mount = db::mountHolding(mounts, QString::fromUtf8(c.folder));
        ASSERT_TRUE(mount) << c.folder;
        EXPECT_EQ(mount->options, QString::fromLatin1(c.options)) << c.folder;
    }
    EXPECT_EQ(db::mountHolding({}, QStringLiteral("/home")), std::nullopt);

    EXPECT_EQ(db::nfsOptionsMissing(QStringLiteral("rw,vers=4,acdirmin=0,acdirmax=0")), QString());
    EXPECT_EQ(db::nfsOptionsMissing(QStringLiteral("rw,nfsvers=4.0,noac")), QString());
    const QString all = db::nfsOptionsMissing(
        QStringLiteral("rw,vers=3,acdirmax=60,local_lock=posix,nosharecache"));
    for (const char *named : {"NFS 3", "actimeo=0", "local_lock=posix", "nosharecache"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(named))) << all.toStdString();
}

TEST(NfsMount, OtherMountsReachingAFolderWithCachesOfTheirOwnAreFound)
{
    // The data folder /mnt/a/emp/00001 is the server's /exp/emp/00001 (server 10.0.0.1).
    const QByteArray ours = "40 21 0:50 /emp /mnt/a rw - nfs4 srv:/exp rw,vers=4.2,addr=10.0.0.1\n";
    struct Case {
        const char *other;
        const char *found; // its mount point, or nullptr
    };
    const Case cases[] = {
        {"41 21 0:51 / /mnt/b rw - nfs4 srv:/exp rw,vers=4.2,nosharecache,addr=10.0.0.1", "/mnt/b"},
        {"41 21 0:51 / /mnt/b rw - nfs4 10.0.0.1:/exp/emp rw,vers=4.2", "/mnt/b"},
        {"41 21 0:51 / /mnt/b rw - nfs4 SRV.local:/exp/emp/00001/ rw,vers=4.2,addr=10.0.0.1",
         "/mnt/b"},
        {"41 21 0:51 / /mnt/b rw - nfs4 [fd00::1]:/ rw,vers=4.2,addr=fd00::1", nullptr},
        {"41 21 0:51 / /mnt/b rw - nfs srv:/ rw,vers=3,addr=10.0.0.1", "/mnt/b"},
        {"41 21 0:51 /exp/emp/00002 /mnt/b rw - nfs4 srv:/ rw,vers=4.2,addr=10.0.0.1", nullptr},
        {"41 21 0:51 / /mnt/b rw - nfs4 srv:/exp/emp/00001-copia rw,vers=4.2,addr=10.0.0.1",
         nullptr},
        {"41 21 0:51 / /mnt/b rw - nfs4 otro:/exp rw,vers=4.2,addr=10.0.0.9", nullptr},
        {"41 21 0:51 / /mnt/b rw - ext4 /dev/sdb1 rw", nullptr},
        // The same copy of the file system: bound elsewhere, or a second mount sharing its cache.
        {"41 21 0:50 /emp/00001 /mnt/b rw - nfs4 srv:/exp rw,vers=4.2,addr=10.0.0.1", nullptr},
    };
    for (const Case &c : cases) {
        const QList<db::MountEntry> mounts = db::mountEntries(ours + c.other + '\n');
        const QStringList found =
            db::otherMountsOfExport(mounts, mounts[0], QStringLiteral("/mnt/a/00001"));
        EXPECT_EQ(found, c.found ? QStringList{QString::fromLatin1(c.found)} : QStringList())
            << c.other;
    }
}

TEST(NfsExport, AFolderInAnExportedOneIsServedOverNfs)
{
    // The exports as exportfs writes them and as the kernel's server lists them (a space escaped
    // in each), the server's comment lines, and a path with a trailing slash.
    const QByteArray table = "/srv/datos\t127.0.0.1(rw,sync,wdelay,no_subtree_check,fsid=0)\n"
                             "/srv/dos\\040copias\t*(ro)\n"
                             "# Version 1.1\n"
                             "# Path Client(Flags) # IPs\n"
                             "/export/empresas/\t192.168.1.0/24(rw)\n";
    struct Case {
        const char *folder;
        bool served;
    };
    const Case cases[] = {
        {"/srv/datos", true},   {"/srv/datos/00001", true},     {"/srv/datosx", false},
        {"/srv", false},        {"/srv/dos copias/2024", true}, {"/export/empresas/00002", true},
        {"/home/datos", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::exportTableHolds(table, QString::fromUtf8(c.folder)), c.served) << c.folder;
    EXPECT_FALSE(db::exportTableHolds("", QStringLiteral("/srv/datos")));
    EXPECT_TRUE(db::exportTableHolds("/\t*(rw)\n", QStringLiteral("/home/datos")));

    // Asked once per folder: an export added later is not seen by this process.
    int asked = 0;
    QByteArray exported = "/srv/datos\t*(rw)\n";
    const auto before = db::setExportTableReader([&]() -> std::optional<QByteArray> {
        ++asked;
        return exported;
    });
    EXPECT_TRUE(db::servedOverNfs(QStringLiteral("/srv/datos/00001")));
    EXPECT_FALSE(db::servedOverNfs(QStringLiteral("/home/datos")));
    exported += "/home/datos\t*(rw)\n";
    EXPECT_TRUE(db::servedOverNfs(QStringLiteral("/srv/datos/00001")));
    EXPECT_FALSE(db::servedOverNfs(QStringLiteral("/home/datos")));
    EXPECT_EQ(asked, 2);
    db::setExportTableReader(before);
}

TEST_F(FolderFileSystem, EachFolderIsJudgedOnItsOwnAndAskedOnce)
{
    // The data root on the server's disk, one company's folder mounted from a Windows share.
    const QString root = makeDataFolder(QStringLiteral("datos"));
    const QString company = makeDataFolder(QStringLiteral("datos/00001"));
    db::createTable(root, clientLayout("EMPRESA"));
    const QString canonicalRoot = putOn(root, fsmagic::kExt4);
    const QString canonicalCompany = putOn(company, fsmagic::kCifs);
    asked.clear();

    for (int round = 0; round < 3; ++round) {
        Table clients;
        Table companies;
        clients.open(root, QStringLiteral("CLIENTE"));
        companies.open(root, QStringLiteral("EMPRESA"));
        Table inCompany;
        EXPECT_REFUSED(inCompany.open(company, QStringLiteral("CLIENTE")), canonicalCompany,
                       "SMB/CIFS");
    }
    EXPECT_EQ(asked.value(canonicalRoot), 1);
    EXPECT_EQ(asked.value(canonicalCompany), 1);
}

} // namespace
