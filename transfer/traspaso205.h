// Unit Traspaso205: the transfer of an MS-DOS installation (versions 2.10, 2.15 and 2.20).
//
// The old installation holds one company, listed as "00001", in dBASE tables of its own folder,
// written in code page 850 with layouts of their own: fields named "%IVA1", one-character code
// fields whose byte is the value, and flags whose byte 2 means set. Every table is copied record
// by record into the empty tables of the company: texts from MS-DOS with their case fixed,
// article prices from pesetas to euros, customers and suppliers numbered anew, the VAT groups and
// totals of delivery notes and quotes rebuilt from their lines, the lines numbered, and pending
// amounts turned into instalments. Document and bank amounts stay in whole pesetas (EURO false).
#pragma once

#include "platform/db/table.h"
#include "transfer/traspasador.h"

#include <array>

// The VAT groups of one document being summed from its lines: at most three rates.
struct TGruposIVA {
    int cuenta = 0;
    std::array<qint64, 3> bases{};
    std::array<double, 3> tipos{};

    // The group (1 to 3) of the rate: the first with exactly that rate, else a new one with base
    // 0; with three groups already, group 1 and *excedido set.
    int Grupo(double tipo, bool *excedido = nullptr);
};

// The equivalence surcharge of a VAT rate of those years: 4 gives 0.5, 7 gives 1, 16 gives 4,
// 28 gives 7; any other rate 0.
double RecargoDeIVA(double tipo);

// Whether the old installation computed withholdings over the total with VAT: its settings file
// "qn.cfg" names the setting "CF_RETMODE" and the byte 32 places after the name's first character
// is 2. False when the file cannot be read or holds no such setting.
bool LeerModoRetencion(const QString &carpetaOrigen);

class TTraspasador205 : public TTraspasador {
public:
    explicit TTraspasador205(TAsistenteTraspaso &asistente);

protected:
    void RellenarEmpresa(db::Table &empresa) override;
    void VivoverozFicheros() override;

private:
    void VivoverozArticulos();
    void VivoverozClientes(bool clientes);
    void VivoverozIngresos(bool ingresos);
    void VivoverozContenido();
    void VivoverozAlbaranes(bool albaranes);
    void VivoverozBancos();
    void VivoverozBanco(const QString &nombre);

    void Iniciar(const QString &nombreLog);
    void Finalizar(const QString &nombreLog);
    // The value of a one-character code field of the source; an empty one takes primero, logged.
    int Codigo(const QString &campo, int primero);
    bool Marcado(const QString &campo);
    void CrearPlazos(QChar letra, const QString &numero, const QString &palabra, qint64 importe,
                     const QString &fecha);
    void AsignarRetencion(double base, double retenido);
    void SumarLineas(QChar letra, const QString &palabra);

    db::Table plazos_;
    int gruposOrigen_ = 0;
    TGruposIVA grupos_;
};
