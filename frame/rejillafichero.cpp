#include "frame/rejillafichero.h"

#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "frame/tipofichero.h"

#include <QApplication>
#include <QPainter>

namespace {

// A colour written as the platform's $BBGGRR value.
QColor DeBGR(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

} // namespace

QString DigitoCircular(const QString &valor)
{
    if (valor.isEmpty() || !valor.at(0).isDigit() || valor.at(0).unicode() > u'9')
        return {};
    const int d = valor.at(0).unicode() - u'0';
    // ⓿ and ❶..❾: the black circled digits.
    return d == 0 ? QString(QChar(0x24FF)) : QString(QChar(0x2775 + d));
}

QColor ColorDigito(int digito)
{
    static const quint32 colores[10] = {0xFF0000, 0x008080, 0x008000, 0x800080, 0x000080,
                                        0x808080, 0xD8D800, 0x808000, 0xFF00FF, 0x0000FF};
    return digito >= 0 && digito <= 9 ? DeBGR(colores[digito]) : QColor();
}

QString TextoDeducible(int valor)
{
    if (valor < 0)
        return {};
    if (valor == 0)
        return QStringLiteral("Sí");
    if (valor == 1)
        return QStringLiteral("No");
    return QStringLiteral("Sólo el ") + NombreIVA;
}

TDibujoRejilla::TDibujoRejilla(TFicheros *ficheros, QObject *parent)
        : QStyledItemDelegate(parent), ficheros_(ficheros)
{
}

void TDibujoRejilla::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    if (ficheros_->DibujoSuspendido)
        return;
    const bool seleccionada = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    if (ficheros_->TablaVacia()) {
        painter->fillRect(r, option.palette.base());
        return;
    }
    const QString campo = ficheros_->CampoDeColumna(index.column());
    int tipo = 0;
    for (const TCampoRejilla &c : ficheros_->Campos())
        if (c.Campo == campo)
            tipo = c.Tipo;
    const QString texto = index.data(Qt::DisplayRole).toString();

    // Kinds 6 and 8 draw null values too; kind 6 needs the value itself.
    // Nothing here may throw into the paint: a value that cannot be read draws as null.
    bool nulo = false, logico = false;
    if (tipo == 6 || tipo == 14 || tipo == 11) {
        try {
            auto *modelo = ficheros_->DBGrid1->Modelo();
            if (db::Table *t = modelo->recordAt(index.row())) {
                if (const db::Field *f = t->findField(campo)) {
                    nulo = f->isNull();
                    logico = tipo == 6 && !nulo && f->asBoolean();
                }
            }
        } catch (...) {
            nulo = true;
        }
    }
    painter->save();
    const QBrush fondo = seleccionada ? option.palette.highlight() : option.palette.base();
    painter->fillRect(r, tipo == 6 ? QBrush(Qt::white) : fondo);
    QColor tinta =
        seleccionada ? option.palette.highlightedText().color() : option.palette.text().color();
    if (tipo == 6) {
        if (nulo || !logico) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 128, 0));
            painter->drawEllipse(QRect(r.center().x() - 4, r.center().y() - 4, 9, 9));
        }
    } else if (nulo && tipo != 8) {
        // an empty cell
    } else if (tipo == 11) {
        const QString digito = DigitoCircular(texto.trimmed());
        if (!digito.isEmpty()) {
            QFont f = painter->font();
            f.setPointSize(13);
            painter->setFont(f);
            painter->setPen(ColorDigito(texto.trimmed().at(0).unicode() - u'0'));
            painter->drawText(r, Qt::AlignHCenter | Qt::AlignTop, digito);
        }
    } else if (tipo == 14) {
        bool numero = false;
        const int valor = texto.trimmed().toInt(&numero);
        painter->setPen(tinta);
        if (numero)
            painter->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              TextoDeducible(valor));
    } else {
        const QVariant color = index.data(Qt::ForegroundRole);
        if (!seleccionada && color.canConvert<QBrush>())
            tinta = color.value<QBrush>().color();
        QString dibujo = texto;
        if (texto == QString(QChar(1))) {
            tinta = DeBGR(0xFFA0A0);
            dibujo = QString(QChar(0x2935)); // the curved arrow
        }
        painter->setPen(tinta);
        const bool derecha = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
        const QRect area = r.adjusted(2, 2, -2, 0);
        Qt::Alignment alinea = Qt::AlignTop;
        if (tipo == 4 || tipo == 8 || tipo == 12)
            alinea |= Qt::AlignHCenter;
        else if (derecha)
            alinea |= Qt::AlignRight;
        else
            alinea |= Qt::AlignLeft;
        painter->drawText(area, int(alinea),
                          option.fontMetrics.elidedText(dibujo, Qt::ElideNone, area.width()));
        if (tipo == 15)
            ficheros_->DibujaCeldaEspecial(*painter, r, texto);
    }
    painter->restore();
}
