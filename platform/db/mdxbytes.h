// Little-endian field access inside .mdx blocks and headers.
#pragma once

#include <QtEndian>

namespace db::mdx {

inline quint32 rd32(const unsigned char *p) { return qFromLittleEndian<quint32>(p); }

inline quint16 rd16(const unsigned char *p) { return qFromLittleEndian<quint16>(p); }

inline void wr32(unsigned char *p, quint32 v) { qToLittleEndian<quint32>(v, p); }

inline void wr16(unsigned char *p, quint16 v) { qToLittleEndian<quint16>(v, p); }

} // namespace db::mdx
