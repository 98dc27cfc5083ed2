#include "frame/suprimirejercicio.h"

#include "core/animacion.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/cursorespera.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/reparacion.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The header tables in the order they are swept, with the letter of their keys and what keeps a
// document of the year.
struct TCabeceraEjercicio {
    const char *base;
    QChar letra;
    bool porPendiente; // kept while PENDIENTE is not exactly 0; else while FACTURADO is false
    bool conPlazos; // counter sales keep no instalments
};
constexpr TCabeceraEjercicio kCabeceras[] = {
    {"INGRESO", u'F', true, true},  {"GASTOS", u'G', true, true},   {"ALBARAN", u'A', false, true},
    {"PRESUPU", u'P', false, true}, {"PEDIDOS", u'D', false, true}, {"MOSTRAD", u'M', false, false},
};
constexpr int kPasosPorActividad = 7;
// Loose lines deleted per group of writes: one sync per batch instead of one per line.
constexpr int kLineasPorGrupo = 100;

bool EnAno(const db::Table &t, int ano)
{
    const QDate fecha = t.fieldByName(QStringLiteral("FECHA")).asDate();
    return fecha.isValid() && fecha.year() == ano;
}

bool SeConserva(const db::Table &t, const TCabeceraEjercicio &c)
{
    if (c.porPendiente)
        return t.fieldByName(QStringLiteral("PENDIENTE")).asFloat() != 0.0;
    return !t.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
}

// The records of the view from the current one on while `sigue` holds for them.
QList<quint32> Registros(db::Table &t, const std::function<bool(const db::Table &)> &sigue)
{
    QList<quint32> registros;
    for (; !t.eof() && sigue(t); t.next())
        registros.append(t.recNo());
    return registros;
}

// Deletes the records by number, each waited for; a record gone meanwhile is passed over.
int Borrar(db::Table &t, const QList<quint32> &registros)
{
    int borrados = 0;
    for (quint32 r : registros) {
        if (!IrARegistro(t, r))
            continue;
        BorrarConEspera(t);
        ++borrados;
    }
    return borrados;
}

// The eleven characters that select a document's lines: letter and NUMERO blank-padded, so
// number 25 never takes the lines of 250.
QString PrefijoLineas(QChar letra, const QString &numero)
{
    return (QString(letra) + numero).leftJustified(11, u' ', true);
}

class TSupresion {
public:
    TSupresion(int ano, const TSeguimientoSupresion &seguimiento)
            : ano_(ano), seguimiento_(seguimiento)
    {
    }

    bool Seguir()
    {
        if (seguimiento_.Seguir && !seguimiento_.Seguir()) {
            resultado.Detenida = true;
            return false;
        }
        return true;
    }

    void Avance(int paso, int pasos)
    {
        if (seguimiento_.Avance)
            seguimiento_.Avance(paso, pasos);
    }

    // One activity; false when the run was stopped.
    bool Actividad(QChar digito, int &paso, int pasos)
    {
        const QString lineasNombre = QStringLiteral("CONTENI") + digito;
        if (!db::tableExists(DirDatos, lineasNombre)) {
            paso += kPasosPorActividad;
            Avance(paso, pasos);
            return true;
        }
        lineas_.open(DirDatos, lineasNombre, QStringLiteral("RFALIN"));
        plazos_.open(DirDatos, QStringLiteral("PLAZOS") + digito, QStringLiteral("REFERENCIA"));
        for (const TCabeceraEjercicio &c : kCabeceras) {
            const QString nombre = QString::fromLatin1(c.base) + digito;
            if (db::tableExists(DirDatos, nombre) && !Cabeceras(nombre, c))
                return false;
            Avance(++paso, pasos);
        }
        for (QChar letra : {u'E', u'S'})
            if (!LineasSueltas(letra))
                return false;
        Avance(++paso, pasos);
        lineas_.close();
        plazos_.close();
        return true;
    }

    TResultadoSupresion resultado;

private:
    bool Cabeceras(const QString &nombre, const TCabeceraEjercicio &c)
    {
        db::Table cab;
        cab.open(DirDatos, nombre, QStringLiteral("FECHA"));
        cab.findNearest({QDate(ano_, 1, 1)});
        // The year's records are taken first: a delete moves the cursor, and another workstation
        // may add records meanwhile; each is read again before it goes.
        const QList<quint32> registros =
            Registros(cab, [this](const db::Table &t) { return EnAno(t, ano_); });
        for (quint32 r : registros) {
            if (!IrARegistro(cab, r) || !EnAno(cab, ano_) || SeConserva(cab, c))
                continue;
            if (!Seguir())
                return false;
            Documento(cab, c);
        }
        return true;
    }

    // The document's lines, instalments and header, together or not at all.
    void Documento(db::Table &cab, const TCabeceraEjercicio &c)
    {
        // NUMERO keeps its series' blanks in front ("   25"); only trailing blanks go.
        QString numero = cab.fieldByName(QStringLiteral("NUMERO")).asString();
        while (numero.endsWith(u' '))
            numero.chop(1);
        db::WriteGroup grupo = db::joinOrBeginGroup(cab);
        const QString prefijo = PrefijoLineas(c.letra, numero);
        lineas_.findNearest({prefijo});
        const int lineas = Borrar(lineas_, Registros(lineas_, [&prefijo](const db::Table &t) {
                                      return t.fieldByName(QStringLiteral("RFALIN"))
                                                 .asString()
                                                 .left(11)
                                                 .leftJustified(11, u' ') == prefijo;
                                  }));
        int plazos = 0;
        if (c.conPlazos) {
            const QString referencia = (QString(c.letra) + numero).left(11);
            plazos_.findNearest({referencia});
            plazos = Borrar(
                plazos_, Registros(plazos_, [&referencia](const db::Table &t) {
                    return t.fieldByName(QStringLiteral("REFERENCIA")).asString().trimmed() ==
                           referencia;
                }));
        }
        BorrarConEspera(cab);
        grupo.commit();
        resultado.Documentos += 1;
        resultado.Lineas += lineas;
        resultado.Plazos += plazos;
    }

    // The lines of the letter dated in the year, in groups of writes of a batch each.
    bool LineasSueltas(QChar letra)
    {
        lineas_.findNearest({QString(letra)});
        const QList<quint32> registros = Registros(lineas_, [letra](const db::Table &t) {
            return t.fieldByName(QStringLiteral("RFALIN")).asString().startsWith(letra);
        });
        for (qsizetype i = 0; i < registros.size(); i += kLineasPorGrupo) {
            if (!Seguir())
                return false;
            db::WriteGroup grupo = db::joinOrBeginGroup(lineas_);
            QList<quint32> lote;
            for (quint32 r : registros.mid(i, kLineasPorGrupo))
                if (IrARegistro(lineas_, r) && EnAno(lineas_, ano_) &&
                    lineas_.fieldByName(QStringLiteral("RFALIN")).asString().startsWith(letra))
                    lote.append(r);
            resultado.Lineas += Borrar(lineas_, lote);
            grupo.commit();
        }
        return true;
    }

    int ano_;
    const TSeguimientoSupresion &seguimiento_;
    db::Table lineas_, plazos_;
};

// Every open document browse goes to its first record: the one it stood on may be gone.
void DocumentosAlPrincipio()
{
    for (TFicheros *f : VentanasFicheroAbiertas())
        if (f->TipoDocumento >= 0 && f->Tabla.isOpen()) {
            f->Actualizar();
            f->Tabla.first();
        }
}

} // namespace

int AnoDeEjercicio(int tecleado)
{
    if (tecleado < 90)
        return 2000 + tecleado;
    if (tecleado < 100)
        return 1900 + tecleado;
    return tecleado;
}

TResultadoSupresion SuprimirEjercicio(int ano, int actividades,
                                      const TSeguimientoSupresion &seguimiento)
{
    TSupresion supresion(ano, seguimiento);
    const int pasos = actividades * kPasosPorActividad;
    int paso = 0;
    supresion.Avance(0, pasos);
    for (int a = 0; a < actividades; ++a)
        if (!supresion.Actividad(QChar(u'1' + a), paso, pasos))
            break;
    return supresion.resultado;
}

// ---- The dialog ----

TVSuprimir::TVSuprimir(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VSuprimir"));
    setWindowTitle(QStringLiteral("Suprimir un ejercicio"));
    auto *rejilla = new QGridLayout(Cuerpo);
    auto *label1 = new QLabel(QStringLiteral("&Año que desea suprimir:"), Cuerpo);
    label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new TEditNum(Cuerpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEntero(true);
    Edit1->setMaxLength(5);
    Edit1->setValor(0);
    label1->setBuddy(Edit1);
    Animate1 = new TAnimacion(AnimacionBorrarFichero, Cuerpo);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    auto *label3 = new QLabel(QStringLiteral("Esta operación no repone las existencias."), Cuerpo);
    label3->setObjectName(QStringLiteral("Label3"));
    auto *label4 =
        new QLabel(QStringLiteral("Si lo que desea es suprimir parte de un ejercicio,"), Cuerpo);
    label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("pinche aquí."), Cuerpo);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    // The deletion of a range of records belongs to the listings; until it exists the link
    // stays visible and disabled.
    Label5->setEnabled(false);
    rejilla->addWidget(label1, 0, 0);
    rejilla->addWidget(Edit1, 0, 1);
    rejilla->addWidget(Animate1, 1, 0, 1, 2, Qt::AlignCenter);
    rejilla->addWidget(label3, 2, 0, 1, 2);
    rejilla->addWidget(label4, 3, 0, 1, 2);
    rejilla->addWidget(Label5, 4, 0, 1, 2);
    BtnAceptar->setEnabled(false);
    // The button runs the deletion and keeps the dialog open.
    BtnAceptar->disconnect();
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        try {
            BtnAceptarClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Valida(); });
    resize(409 + 110, 162 + 40);
}

QString TVSuprimir::Pregunta(int ano)
{
    return QStringLiteral("Eliminará <B>toda</B> la información del año <B>") +
           QString::number(ano) +
           QStringLiteral("</B> en los documentos y su contenido. "
                          "Sólo se conservarán los pendientes de pago o de tramitación.<BR><BR>"
                          "Esta operación sólo es necesaria en casos especiales.<BR><BR>"
                          "¿Está <B>COMPLETAMENTE SEGURO</B> de querer suprimir el año?");
}

void TVSuprimir::Valida() { BtnAceptar->setEnabled(ValorEntero(Edit1) != 0); }

void TVSuprimir::showEvent(QShowEvent *event)
{
    TVDialogo1::showEvent(event);
    Edit1->setFocus();
}

int TVSuprimir::Actividades() const
{
    if (TVQN *qn = TVQN::VQN())
        if (qn->Actividades() && qn->Actividades()->count() > 0)
            return qn->Actividades()->count();
    return 1;
}

void TVSuprimir::BtnAceptarClick()
{
    const qint64 tecleado = ValorEntero(Edit1);
    if (tecleado == 0)
        return;
    const int ano = AnoDeEjercicio(int(tecleado));
    if (!ConfirmarHTML(Pregunta(ano)))
        return;
    // The cursor, the animation, the bar and the buttons come back whatever ends the run.
    struct Restaurar {
        TVSuprimir *v;
        TCursorEspera espera; // restored after the widgets
        Restaurar(TVSuprimir *v) : v(v)
        {
            v->Animate1->Iniciar();
            v->Cuerpo->setEnabled(false);
            v->BtnAceptar->setEnabled(false);
            v->BtnCancelar->setEnabled(false);
        }
        ~Restaurar()
        {
            v->Animate1->Detener();
            v->BarraDeEstado1->TerminarProgreso();
            v->Cuerpo->setEnabled(true);
            v->BtnCancelar->setEnabled(true);
            v->Valida();
        }
    } restaurar(this);
    BarraDeEstado1->IniciarProgreso(0, Actividades() * kPasosPorActividad);
    TSeguimientoSupresion seguimiento;
    seguimiento.Avance = [this](int paso, int) { BarraDeEstado1->PosicionProgreso(paso); };
    // A click on the progress bar removes it: the run stops before the next document.
    seguimiento.Seguir = [this] {
        QApplication::processEvents();
        return BarraDeEstado1->HayProgreso();
    };
    TResultadoSupresion resultado;
    try {
        resultado = SuprimirEjercicio(ano, Actividades(), seguimiento);
    } catch (...) {
        // What was deleted before the failure stays deleted.
        DocumentosAlPrincipio();
        throw;
    }
    DocumentosAlPrincipio();
    if (!resultado.Detenida)
        accept();
}

void RegistrarSuprimirEjercicio()
{
    RegistrarDialogo(QStringLiteral("Suprimir1"),
                     [](QWidget *propietario) -> QDialog * { return new TVSuprimir(propietario); });
}
