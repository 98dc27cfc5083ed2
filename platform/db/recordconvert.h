// Carrying records from one table layout to another (restructure, batch append).
//
// Each field of the destination takes the value of one source field (or stays blank): the same
// type and width is copied byte for byte; otherwise the value is read and written again: texts are
// cut or padded to the new width (and moved between code pages), numbers are written with the new
// width and decimals, and texts, numbers, dates and logicals are read from one another where the
// text makes sense (a text that is no number becomes a blank number). A blank stays blank.
#pragma once

#include "platform/db/dbfformat.h"

#include <QList>

namespace db {

class RecordConverter {
public:
    // sourceOf[i] is the index of the source field that fills destination field i, or -1.
    RecordConverter(const DbfHeader &source, const DbfHeader &destination, QList<int> sourceOf);

    // Writes the destination record (its deletion flag copied) for the source record. Throws
    // ValueOutOfRange when a number does not fit its new width.
    void convert(const char *source, char *destination) const;

private:
    DbfHeader source_;
    DbfHeader destination_;
    QList<int> sourceOf_;
};

} // namespace db
