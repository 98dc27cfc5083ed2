// Unit Cifras347: the data of one declared party of form 347 and the fixed lists of its page.
//
// Amounts are whole cents in 64 bits, so the threshold and every sum are exact. A party is its
// key text (the operation key letter "A" to "G" followed by the name) and its TCifras.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct TCifras {
    QString NIF; // 9
    QString NIFRepresentante; // 9
    QString Provincia; // two-digit province code
    qint64 Total = 0; // cents
    std::array<qint64, 4> Trimestres{}; // cents
    bool Seguro = false;
    bool Arrendamiento = false;
    int Situacion = 0; // 0 to 4, index of ListaSituaciones347
    QString ReferenciaCatastral; // 25
    int TipoVia = 68; // index of ListaTiposVia347 ("CALLE")
    QString NombreVia; // 50
    QString TipoNumeracion; // 3
    int Numero = 0; // house number
    QString CalificadorNumero; // 3
    QString Bloque, Portal, Escalera, Piso, Puerta; // 3 each
    QString Complemento; // 40
    QString Localidad; // 30
    QString Municipio; // 30
    QString ProvinciaInmueble; // two-digit province code
    QString CodigoMunicipio; // 5
    QString CodigoPostal; // 5
};

struct TDeclarado {
    QString Clave; // key letter + name
    TCifras Cifras;

    QChar Letra() const { return Clave.isEmpty() ? QLatin1Char('A') : Clave.at(0); }
    QString Nombre() const { return Clave.mid(1); }
    // Key "B" with the business-rent mark: the party has a property record.
    bool ConInmueble() const { return Letra() == QLatin1Char('B') && Cifras.Arrendamiento; }
};

// The yearly amount from which a party is declared: 3.005,06 euros.
inline constexpr qint64 UmbralCentimos347 = 300506;
// The street type of a new party: "CALLE".
inline constexpr int TipoViaCalle = 68;

// The 52 province names in the order of the lists, and the official code of each ("01"-"52").
const QStringList &ListaProvincias347();
QString CodigoDeProvincia347(int indice);
// The list index of a code; -1 when no entry maps to it.
int IndiceDeProvincia347(const QString &codigo);
// The 312 street types, each six characters wide (blank-padded) but "CALLE", "ZEHAR", "ZONA".
const QStringList &ListaTiposVia347();
// The five property situations; index 0 asks for one.
const QStringList &ListaSituaciones347();
