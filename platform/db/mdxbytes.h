// Little-endian field access inside .mdx blocks and headers.
#pragma once

#include <QtGlobal>

namespace db::mdx {

inline quint32 rd32(const unsigned char *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline quint16 rd16(const unsigned char *p) { return quint16(p[0] | (p[1] << 8)); }

inline void wr32(unsigned char *p, quint32 v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline void wr16(unsigned char *p, quint16 v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace db::mdx
