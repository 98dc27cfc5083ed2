// The writer of the agency's fixed-width records.
//
// Fields are appended one after another; each keeps its width. Amounts are whole units of their
// last decimal counted in 64 bits, zero-padded on the left, "N" in the first place when negative;
// a value wider than its field is refused naming its box, and so is a character outside the
// agency's code page (Windows-1252 in the ISO-8859-1 range, one byte a character). After the
// first refusal the record is void: Error() says why and nothing may be written.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

class TRegistroAEAT {
public:
    // The box whose fields are being written, named in a refusal.
    void Casilla(const QString &nombre) { casilla_ = nombre; }

    // The value x 10^decimales rounded (RedondearEntero), in enteros + decimales characters.
    void WNum(int enteros, int decimales, double valor);
    void WMon(int enteros, double valor) { WNum(enteros, 2, valor); }
    // A blank or "N", then the magnitude in ancho - 1 characters with 2 decimals.
    void WMonS(int ancho, double valor);
    // ancho characters with 2 decimals and no sign: a negative value is refused naming its box
    // (a field without a sign position cannot hold it).
    void WMonSinSigno(int ancho, double valor);
    // ancho characters with 2 decimals, "N" first when negative.
    void WMonN(int ancho, double valor) { WNum(ancho - 2, 2, valor); }
    // The first ancho characters, blank-padded on the right.
    void WStr(const QString &texto, int ancho);
    // A tax number in 9: 1 to 8 characters beginning with a digit get zeros on the left.
    void WCif(const QString &texto);
    // A mark: "1" when set, "0" otherwise.
    void WMarca(bool marca) { texto_ += marca ? QLatin1Char('1') : QLatin1Char('0'); }
    // YYYYMMDD.
    void WFecha(const QDate &fecha);
    // A text written as it is (tags, fixed characters, line ends).
    void Literal(const QString &texto);

    bool Valido() const { return error_.isEmpty(); }
    const QString &Error() const { return error_; }
    const QString &Texto() const { return texto_; }
    int Longitud() const { return int(texto_.size()); }
    // The record's bytes in the agency's code page; empty when not valid.
    QByteArray Bytes() const;

private:
    void Fallo(const QString &motivo);
    void Poner(const QString &campo);

    QString texto_;
    QString casilla_;
    QString error_;
};

// Writes the bytes into the file through a temporary name renamed when complete: on failure no
// file of that name is left (an earlier one stays as it was) and *error says why.
bool GrabarFicheroAEAT(const QString &ruta, const QByteArray &bytes, QString *error);
// The export error box of the writers.
void MostrarErrorExportacion(const QString &motivo);
