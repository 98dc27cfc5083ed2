// The suite's registry: its keys and values, kept in one file per user.
//
// Keys are paths of names separated by "\" under a root (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
// HKEY_USERS); names of keys and values compare without regard to case and
// keep the spelling they were created with. Values are texts or integers.
//
// Storage: one file per user, `<GenericConfigLocation>/quantoria/registro.reg`, in the layout of
// a registry export (platform/registry/regfile.h: sections "[ROOT\path]", entries
// "\"name\"=\"text\"" or "\"name\"=dword:xxxxxxxx", "@" for the default value), written in UTF-8
// and read line by line (a line that is not UTF-8 reads as Windows-1252, a file with a UTF-16
// byte-order mark as UTF-16, as a registry export may be). Machine-wide files of the same name in
// the other configuration folders (XDG_CONFIG_DIRS, for instance /etc/xdg/quantoria/registro.reg)
// are read first; what the user's file holds overrides them. Writes go to the user's file only; a
// key or value that lives only in a machine-wide file cannot be deleted. Every write is a locked
// read-modify-write of the user's file replaced atomically, so several processes may share it; it
// changes only the lines of what it writes and keeps every other line as it was. A user's file
// that exists but cannot be read (or whose reading lost text) is never replaced: writes fail and
// errorString() names it; reads see it as empty. setStoreFiles() (or the variable
// QUANTORIA_REGISTRO naming a folder) points the store elsewhere, for tests.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace reg {

enum class RootKey { LocalMachine, CurrentUser, Users };

// The root's name as written in the files ("HKEY_LOCAL_MACHINE", ...).
QString rootKeyName(RootKey root);

// A handle on the registry: choose a root, open a key, read and write
// its values. Paths beginning with "\" start at the root; others start at the open key.
class Registry {
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);

    RootKey rootKey() const { return root_; }
    // Changes the root; closes the open key.
    void setRootKey(RootKey root);

    // Opens a key for reading and writing; with create true a missing key (and its parents) is
    // created. False when the key is missing and create is false, or when it cannot be created.
    bool openKey(const QString &path, bool create);
    // Opens an existing key for reading only; writes through this handle then fail.
    bool openKeyReadOnly(const QString &path);
    // Forgets the open key; the root is current again.
    void closeKey();
    // The open key's path without the root, beginning with "\" ("" at the root).
    QString currentPath() const
    {
        return current_.isEmpty() ? QString() : QLatin1Char('\\') + current_;
    }
    bool isKeyOpen() const { return open_; }

    // True when the key exists (in any file).
    bool keyExists(const QString &path) const;
    // Deletes the key with its subkeys and values. False when it did not exist or when part of
    // it lives in a machine-wide file.
    bool deleteKey(const QString &path);
    // True when the open key has subkeys.
    bool hasSubKeys() const;
    // Names of the open key's direct subkeys and values, in the order they were first written.
    QStringList keyNames() const;
    QStringList valueNames() const;

    // Values of the open key; an empty name means the key's default value.
    bool valueExists(const QString &name) const;
    // The text of a value; empty when it is missing. An integer value reads as its decimal text.
    QString readString(const QString &name) const;
    // The integer of a value; nullopt when it is missing or holds no integer.
    std::optional<int> readInteger(const QString &name) const;
    // Write a value into the open key. False when no key is open for writing or the file cannot
    // be read or written (nothing is then changed, and errorString() says why).
    bool writeString(const QString &name, const QString &value);
    bool writeInteger(const QString &name, int value);
    // Deletes a value of the open key; false when it is missing or lives in a machine-wide file.
    bool deleteValue(const QString &name);

    // Why the last write (openKey creating a key, a write, a delete) failed on the user's file, in
    // Spanish and naming it; empty when it did not fail on the file.
    QString errorString() const { return error_; }

    // The user's file and the machine-wide files (lowest priority first) in use.
    static QString userFile();
    static QStringList machineFiles();
    // Points the store at other files; empty texts restore the standard places. For tests.
    static void setStoreFiles(const QString &userFile, const QStringList &machineFiles = {});
    // Sends every write (and every read of the user's layer) to this file instead of the user's:
    // the installer, run by the administrator, writes the machine-wide store that every user
    // reads first (machineFiles() then leaves it out). An empty text sends them back.
    static void setWriteFile(const QString &file);
    // The machine-wide store file of this computer: the first configuration folder of
    // XDG_CONFIG_DIRS (/etc/xdg) + "quantoria/registro.reg".
    static QString systemFile();

private:
    QString resolve(const QString &path) const;
    bool writeValue(const QString &name, const QString &text, bool isInteger);

    RootKey root_;
    QString current_; // path below the root, without leading "\"
    bool open_ = false;
    bool readOnly_ = false;
    QString error_;
};

} // namespace reg
