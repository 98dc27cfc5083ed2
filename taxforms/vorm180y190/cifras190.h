// Unit Cifras190: the data of one recipient of forms 190 and 180 and the fixed lists of their
// data pages.
//
// Amounts are whole cents in 64 bits. A recipient is its key text (the key character followed by
// the name) and its TCifras190: for form 190 the key character is the perception key "A" to "L",
// for form 180 the modality "1" or "2". The fields after the percentage belong to form 190 only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct TCifras190 {
    QString NIF; // 9
    QString NIFRepresentante; // 9
    QString Provincia; // two-digit province code
    qint64 Integro = 0; // cents: 190 money perceptions, 180 withholding base
    qint64 Retenido = 0; // cents
    int Devengo = 0; // year of accrual
    int NacimientoOPorcentaje = 0; // 190 year of birth; 180 percentage x 100 (1900 = 19 %)
    QString Subclave = QStringLiteral("01"); // 190: "01" up to the key's number of subkeys
    qint64 Especie = 0; // cents, valuation in kind
    qint64 IngresosEfectuados = 0; // cents, payments on account made
    qint64 IngresosRepercutidos = 0; // cents, payments on account charged
    bool CeutaMelilla = false;
    int Situacion = 3; // family situation, 1 to 3
    QString NIFConyuge; // 9
    int Discapacidad = 0; // 0 to 3
    int Relacion = 1; // contract or relation, 1 to 4
    bool Prolongacion = false;
    bool Movilidad = false;
    qint64 Reducciones = 0, GastosDeducibles = 0, PensionesCompensatorias = 0,
           Anualidades = 0; // cents
    // Under 3: total, "por entero"; the rest: total, "por entero".
    std::array<int, 4> Descendientes{};
    // Under 75: total, "por entero"; the rest: total, "por entero".
    std::array<int, 4> Ascendientes{};
    // 33 % to under 65 %, reduced mobility, 65 % or more: total and "por entero" of each.
    std::array<int, 6> DescendientesDiscapacidad{};
    std::array<int, 6> AscendientesDiscapacidad{};
    // First three children: 0 not set, 1 "por entero", 2 "por mitad".
    std::array<int, 3> Hijos{};
    bool Vivienda = false; // home loan

    TCifras190() = default;
    TCifras190(const QString &nif, const QString &provincia) : NIF(nif), Provincia(provincia) {}
};

struct TPerceptor {
    QString Clave; // key character + name
    TCifras190 Cifras;

    QChar Letra() const { return Clave.isEmpty() ? QLatin1Char(' ') : Clave.at(0); }
    QString Nombre() const { return Clave.mid(1); }
};

// The keys of form 190 ("A" to "L") and the number of subkeys of one (0 when it has none or is
// not a key).
const QStringList &ListaClaves190();
int NumeroSubclaves190(QChar clave);
// "01" up to the key's number of subkeys.
QStringList ListaSubclaves190(QChar clave);
// Whether the additional data of a form-190 recipient count: keys A, C, D, and B with subkey
// "01" or "02". The data page shows the group and the file writes the values by this rule alone.
bool DatosAdicionales190(QChar clave, const QString &subclave);
