#include "frame/portapapeles.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/textos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QRegularExpression>

namespace {

const QString kEuro = QStringLiteral("EURO");

QString TextoCampo(const db::Field &campo)
{
    const QString texto = campo.asString();
    return campo.type() == db::FieldType::Character ? QuitarBlancosDerecha(texto) : texto;
}

// Gives the field its change handler back however the paste of its value ends.
class SinCambio {
public:
    explicit SinCambio(db::Field &campo) : campo_(campo), manejador_(campo.onChange())
    {
        if (manejador_)
            campo_.setOnChange({});
    }
    ~SinCambio()
    {
        if (manejador_)
            campo_.setOnChange(manejador_);
    }
    SinCambio(const SinCambio &) = delete;
    SinCambio &operator=(const SinCambio &) = delete;

private:
    db::Field &campo_;
    db::Field::ChangeHook manejador_;
};

} // namespace

QStringList LineasRegistro(const db::Table &tabla,
                           const std::function<bool(const QString &campo)> &copiable)
{
    QStringList lineas;
    for (int i = 0; i < tabla.fieldCount(); ++i) {
        const db::Field &f = tabla.field(i);
        if (f.name().compare(kEuro, Qt::CaseInsensitive) == 0)
            lineas.prepend(QStringLiteral("EURO=") + TextoCampo(f));
        else if (copiable && copiable(f.name()))
            lineas.append(f.name() + u'=' + TextoCampo(f));
    }
    return lineas;
}

QStringList LineasTexto(const QString &texto)
{
    static const QRegularExpression saltos(QStringLiteral("\r\n|\n|\r"));
    QStringList lineas = texto.split(saltos);
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast(); // the break after the last line
    return lineas;
}

bool PartirLinea(const QString &linea, QString &nombre, QString &valor)
{
    const qsizetype igual = linea.indexOf(u'=');
    if (igual < 0)
        return false;
    nombre = linea.left(igual);
    valor = linea.mid(igual + 1);
    return true;
}

void PegarLineas(db::Table &tabla, const QStringList &lineas, const QString &clave,
                 const std::function<void(db::Table &tabla)> &alEuro)
{
    const db::Field *primero = tabla.fieldCount() > 0 ? &tabla.field(0) : nullptr;
    for (const QString &linea : lineas) {
        QString nombre, valor;
        if (!PartirLinea(linea, nombre, valor))
            continue;
        db::Field *campo = nombre.isEmpty() ? nullptr : tabla.findField(nombre);
        if (!campo || campo->isCalculated())
            continue;
        {
            SinCambio sin(*campo);
            campo->setAsString(campo == primero && !clave.isNull() ? clave : valor);
        }
        if (alEuro && campo->name().compare(kEuro, Qt::CaseInsensitive) == 0)
            alEuro(tabla);
    }
}

TOpcionesContenido OpcionesContenido()
{
    TOpcionesContenido o;
    o.Tallas = UsarTallasOColores && UsarTallas;
    o.Colores = UsarTallasOColores && UsarColores;
    o.Lotes = UsarTrazabilidad;
    if (DM1 && DM1->Enlace.AjustarCTC)
        o.AjustarCTC = DM1->Enlace.AjustarCTC;
    return o;
}

QString LineaContenido(const db::Table &lineas, const TOpcionesContenido &opciones)
{
    QString linea = QStringLiteral("CONTENIDO=");
    const auto item = [&](const QString &texto) { linea += texto + FinItemContenido; };
    const auto campo = [&](const char *nombre) {
        item(TextoCampo(lineas.fieldByName(QString::fromLatin1(nombre))));
    };
    campo("CODIGO");
    campo("CONCEPTO");
    const db::Field *comentario = lineas.findField(QStringLiteral("COMENTARIO"));
    if (comentario && comentario->asBoolean())
        return linea;
    if (opciones.Tallas || opciones.Colores) {
        const QString ctc = lineas.fieldByName(QStringLiteral("CTC")).asString();
        const QString ajustado =
            opciones.AjustarCTC ? opciones.AjustarCTC(ctc) : ctc.leftJustified(25, u' ', true);
        if (opciones.Tallas)
            item(ajustado.mid(14, 4));
        if (opciones.Colores)
            item(ajustado.mid(18, 7));
    }
    if (opciones.Lotes) {
        campo("LOTE");
        campo("CADUCIDAD");
    }
    campo("CANTIDAD");
    campo("PRECIO");
    campo("DESCUENTO");
    campo("IVA");
    return linea;
}

QStringList LineasContenido(const QString &carpeta, const QString &tabla, const QString &clave,
                            const TOpcionesContenido &opciones)
{
    db::Table t;
    t.open(carpeta, tabla, QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
    const QString prefijo = clave.leftJustified(11, u' ', true);
    QStringList r;
    t.findNearest({prefijo});
    for (; !t.eof(); t.next()) {
        if (t.fieldByName(QStringLiteral("RFALIN")).asString().left(11) != prefijo)
            break;
        r.append(LineaContenido(t, opciones));
    }
    return r;
}

QList<QStringList> ItemsContenido(const QString &texto)
{
    QList<QStringList> filas;
    for (const QString &linea : LineasTexto(texto)) {
        QString nombre, valor;
        if (!PartirLinea(linea, nombre, valor) || nombre != u"CONTENIDO")
            continue;
        QStringList items = valor.split(FinItemContenido);
        items.removeLast(); // the text after the last end of item is no item
        filas.append(items);
    }
    return filas;
}
