// Groups of writes, as the rest of the suite uses them: several posts to the tables of one data
// folder that land together or not at all, also across a crash of the process or the machine.
//
//   db::WriteGroup group(folder);
//   ... posts, appends and deletes on tables of folder ...
//   group.commit();              // leaving the scope without commit() rolls the group back
//
// The class and its guarantees are described with the journal that keeps them (journal.h, inside
// the engine); this header is the one to include above platform/db.
#pragma once

#include "platform/db/journal.h"
#include "platform/db/table.h"

namespace db {

// A group on the folder of the open table, or none when this process has one open there already
// (then commit and rollback are left to that group): a routine that must write several records
// whole whether or not its caller opened a group. Throws TableClosed on a closed table.
WriteGroup joinOrBeginGroup(const Table &table);

} // namespace db
