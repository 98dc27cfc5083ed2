// Finding, creating and deleting tables in a folder.
//
// A table is named by its folder and its file name, with or without the ".dbf" extension and in
// any letter case: the file found is the one whose name matches ignoring case. The name as given,
// with its extension in capitals, wholly in capitals and wholly in small letters are tried first
// (one stat each, so opening a table does not list a folder of hundreds of files); the folder is
// listed only when none of them is there, and then the first matching name in byte order is taken.
// Tables created here get upper-case file names ("CLIENTE.DBF").
#pragma once

#include "platform/db/layout.h"
#include "platform/text/codepage.h"

#include <QString>

namespace db {

// The path of the table file, or an empty text when there is none. name may carry any extension
// ("EMPRESA._bf"); without one, ".dbf" is meant. An absolute name brings its own folder and folder
// is ignored. Throws InvalidFileName for an empty name or a relative one with a folder part.
QString findTableFile(const QString &folder, const QString &name);
bool tableExists(const QString &folder, const QString &name);

// The path of the production index beside the table file at tablePath (its base name with ".mdx"
// in any letter case), or an empty text when the table has none.
QString findIndexFile(const QString &tablePath);

// The file name a table of that base name is created with: upper case, ".DBF".
QString tableFileName(const QString &name);

struct CreateOptions {
    bool overwrite = false; // replace an existing table of the same name (its index too)
    text::CodePage codePage = text::CodePage::Windows1252; // declared by the language byte
};

// Creates an empty table with the layout's fields in folder and returns its path. The file appears
// complete or not at all. Throws TableExists (unless overwrite), InvalidParameter for a bad
// layout, InvalidFileName, FileNoAccess, WriteError; FileInUse when replacing an open table.
QString createTable(const QString &folder, const TableLayout &layout,
                    const CreateOptions &options = {});

// Throws UnsafeFileSystem (10245) when folder is on a file system where tables shared by several
// processes and workstations cannot be kept safe (an SMB/CIFS share, a FUSE file system); its text
// names the folder and says what to do. Every open, creation and maintenance of a table asks it
// already; code that writes files into a data folder by itself (a template copied in) asks first.
// Costs one statfs per folder and process; a missing folder passes.
void checkDataFolder(const QString &folder);

// Deletes the table file and its production index and memo files. Throws TableNotFound,
// FileInUse when a cursor of this process has it open, FileNoAccess when it cannot be removed.
void deleteTable(const QString &folder, const QString &name);

} // namespace db
