// The browse layout in the program INI read and written without a window: band entries by name,
// widths only when the first position was applied, the last record by company or under "_Reg".
#include "frame/perfilfichero.h"

#include "platform/text/inifile.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QList<TBanda> Bandas()
{
    return {{QStringLiteral("Navegador"), true, false, 144},
            {QStringLiteral("Operaciones"), true, false, 379},
            {QStringLiteral("Código"), true, true, 145},
            {QStringLiteral("Nombre"), true, false, 0}};
}

QStringList Nombres(const QList<TBanda> &bandas)
{
    QStringList r;
    for (const TBanda &b : bandas)
        r << b.Texto + u'/' + (b.Visible ? u'V' : u'O') + (b.Inicia ? u'I' : u'S') + u'/' +
                 QString::number(b.Ancho);
    return r;
}

TEST(LeerPerfilFichero, BandEntriesMoveBandsByNameAndWidthsNeedTheFirstPosition)
{
    struct Caso {
        const char *nombre;
        const char *texto;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"all four, reordered",
         "[V]\n_Banda1=Operaciones,Visible,Sigue,300\n_Banda2=Navegador,Oculta,Sigue,90\n"
         "_Banda3=Nombre,Visible,Inicia,200\n_Banda4=Código,Visible,Sigue,100\n",
         {"Operaciones/VS/300", "Navegador/OS/90", "Nombre/VI/200", "Código/VS/100"}},
        {"first position missing: no widths taken",
         "[V]\n_Banda2=Nombre,Oculta,Sigue,50\n",
         {"Navegador/VS/144", "Nombre/OS/0", "Operaciones/VS/379", "Código/VI/145"}},
        {"a missing position gets width 0",
         "[V]\n_Banda1=Navegador,Visible,Sigue,150\n_Banda3=Código,Visible,Inicia,145\n",
         {"Navegador/VS/150", "Operaciones/VS/0", "Código/VI/145", "Nombre/VS/0"}},
        {"no comma, unknown name, ampersand, no number",
         "[V]\n_Banda1=Navegador\n_Banda2=Serie,Visible,Sigue,10\n_Banda3=&Código,Visible,"
         "Inicia,x\n",
         {"Navegador/VS/144", "Operaciones/VS/379", "Código/VI/145", "Nombre/VS/0"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const text::IniFile ini = text::IniFile::fromText(QString::fromUtf8(c.texto));
        TPerfilFichero perfil;
        perfil.Bandas = Bandas();
        LeerPerfilFichero(ini, QStringLiteral("V"), false, QStringLiteral("00001"), perfil);
        EXPECT_EQ(Nombres(perfil.Bandas), c.esperado);
    }
}

TEST(LeerPerfilFichero, ColumnsPinAndLastRecordComeBackAsWritten)
{
    for (bool global : {false, true}) {
        SCOPED_TRACE(global);
        text::IniFile ini = text::IniFile::fromText(QStringLiteral("[Otra]\nX=1\n"));
        TPerfilFichero escrito;
        escrito.SiempreVisible = true;
        escrito.Etiquetas = false;
        escrito.Bandas = Bandas();
        escrito.Columnas = {{QStringLiteral("NOMBRE"), 300}, {QStringLiteral("CODIGO"), 64}};
        escrito.UltimoRegistro = QStringLiteral("A  0000012");
        EscribirPerfilFichero(ini, QStringLiteral("Clientes"), global, QStringLiteral("00007"),
                              escrito);
        EXPECT_EQ(ini.readString(QStringLiteral("Ficheros"), QStringLiteral("Clientes")),
                  QStringLiteral("siempre visible"));
        EXPECT_EQ(ini.valueExists(QStringLiteral("Clientes"), QStringLiteral("_Reg")), global);
        EXPECT_EQ(ini.valueExists(QStringLiteral("00007"), QStringLiteral("Clientes")), !global);

        TPerfilFichero leido;
        leido.Bandas = Bandas();
        LeerPerfilFichero(ini, QStringLiteral("Clientes"), global, QStringLiteral("00007"), leido);
        EXPECT_TRUE(leido.SiempreVisible);
        EXPECT_EQ(leido.Etiquetas, std::optional<bool>(false));
        EXPECT_EQ(leido.Columnas, escrito.Columnas);
        EXPECT_EQ(leido.UltimoRegistro, escrito.UltimoRegistro);
        // Another company has no record of its own.
        TPerfilFichero otra;
        LeerPerfilFichero(ini, QStringLiteral("Clientes"), global, QStringLiteral("00008"), otra);
        EXPECT_EQ(otra.UltimoRegistro.isEmpty(), !global);

        // Unpinned, the key goes; the section is written afresh.
        escrito.SiempreVisible = false;
        escrito.Columnas = {{QStringLiteral("CODIGO"), 80}};
        EscribirPerfilFichero(ini, QStringLiteral("Clientes"), global, QStringLiteral("00007"),
                              escrito);
        EXPECT_FALSE(ini.valueExists(QStringLiteral("Ficheros"), QStringLiteral("Clientes")));
        EXPECT_FALSE(ini.valueExists(QStringLiteral("Clientes"), QStringLiteral("NOMBRE")));
        EXPECT_EQ(ini.readString(QStringLiteral("Otra"), QStringLiteral("X")), QStringLiteral("1"));
    }
}

} // namespace
