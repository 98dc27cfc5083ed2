// Unit ImprFormCtrls: the report controls of printed formats.
//
// The format engine (output/imprform.h) builds a report (platform/report) with one control per
// object of the format: texts that may print turned, placeholders that carry a field code and
// give their printable text through Texto(), bar codes, money labels that convert and format
// amounts, shapes (with rounded corners) and pictures. Only the format engine creates them.
// Every position and size is in millimetres within the control's band.
#pragma once

#include "core/basico.h"
#include "output/barcode.h"
#include "platform/report/report.h"

#include <QFont>
#include <QImage>

namespace db {
class Table;
}

// A text: one line, or its words wrapped at the control's width.
class TQRLabel : public report::Control {
public:
    QString Caption; // the text printed (line breaks in it start new lines)
    QFont Font;
    QColor Color = Qt::black;
    int Alineacion = 0; // 0 left, 1 right, 2 centred
    bool AutoSize = false; // the width follows the text (the edge of the alignment stays)
    bool WordWrap = false;
    bool AutoStretch = false; // with WordWrap: the height grows with the lines
    int Tag = 0; // the object's TipoTexto

    // The text as wrapped at the control's width when it wraps, else its lines.
    QStringList Lineas(const QString &texto) const;
    double requiredHeight() const override;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;

protected:
    // What prints: the caption unless a subclass computes another text.
    virtual QString TextoImpreso() const { return Caption; }
    // Prints the text unturned, or turned by `angulo` around the centre of the rectangle.
    void ImprimirTexto(report::Page &page, QPointF origin, const QString &texto, int angulo);
};

// A text that prints turned by Angulo degrees counter-clockwise (0: as TQRLabel).
class TQRLabelR : public TQRLabel {
public:
    int Angulo = 0;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// A text bound to a field of a table: when the table is set and has the field, the text is the
// field's display text of its current record at each print; otherwise the caption.
class TQRDBText : public TQRLabel {
public:
    db::Table *DataSet = nullptr;
    QString DataField;
    void beforePrint(const report::PrintContext &context) override;
};

class TQRDBTextR : public TQRDBText {
public:
    int Angulo = 0;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// A system datum: 0 time, 1 date, 2 date and time, 3 page number, 4 report title, 5 number of
// details, 6 detail number.
class TQRSysDataR : public TQRLabelR {
public:
    int Data = 0;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// The texts that the engine fills from the caller's field codes share this interface.
class TCampoFormato {
public:
    virtual ~TCampoFormato() = default;
    QString Campo; // the field code (up to 12 characters)
    // Gives the control a value (a money control keeps it as its value text).
    virtual void FijarTexto(const QString &texto) = 0;
    // The printable text of the value.
    virtual QString Texto() const = 0;
};

class TQRCampo : public TQRLabelR, public TCampoFormato {
public:
    void FijarTexto(const QString &texto) override { Caption = texto; }
    QString Texto() const override { return Caption; }
};

class TQRDBCampo : public TQRDBTextR, public TCampoFormato {
public:
    void FijarCampo(const QString &campo)
    {
        Campo = campo;
        DataField = campo;
    }
    void FijarTexto(const QString &texto) override { Caption = texto; }
    QString Texto() const override { return Caption; }
};

class TQRCodigoBarras : public TQRCampo {
public:
    TTipoCodigoBarras TipoCodigo = cbAutomatico;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

class TQRDBCodigoBarras : public TQRDBCampo {
public:
    TTipoCodigoBarras TipoCodigo = cbAutomatico;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// The formatting of money controls: every line of the value text an amount converted and
// formatted for the print currency.
struct TFormatoDinero {
    bool MostrarMoneda = false;
    TMoneda MonedaDocumento = moEuros;
    TMoneda MonedaImpresion = moEuros;
    bool OtraMoneda = false;
    QString Formatear(const QString &valor) const;
};

class TQRDinero : public TQRCampo, public TFormatoDinero {
public:
    QString ValorTexto; // the value last given, kept apart from what prints
    void FijarTexto(const QString &texto) override { ValorTexto = texto; }
    QString Texto() const override { return Formatear(ValorTexto); }
    double requiredHeight() const override;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

class TQRDBDinero : public TQRDBCampo, public TFormatoDinero {
public:
    QString ValorTexto;
    void FijarTexto(const QString &texto) override { ValorTexto = texto; }
    // The bound field's value when the table has that field, else the value text; formatted.
    QString Texto() const override;
    void beforePrint(const report::PrintContext &context) override;
    double requiredHeight() const override;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

class TQRShape : public report::Control {
public:
    int Shape = 0; // TipoFigura
    QColor PenColor = Qt::black;
    int PenWidth = 1; // in screen pixels of 1/96 inch; 0 draws no outline
    QColor BrushColor = Qt::white;
    bool Filled = true;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// A shape whose rectangle may have rounded corners, 3 mm wide and high whatever its size.
class TQRFigura : public TQRShape {
public:
    bool EsqRedondeadas = false;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// A picture stretched to the control; nothing when it is empty.
class TQRImage : public report::Control {
public:
    QImage Picture;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// A Windows colour value (red + 256 × green + 65536 × blue) as a colour.
QColor ColorWindows(quint32 valor);
