#include "frame/suprimirejercicio.h"

#include "core/animacion.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/cursorespera.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/reparacion.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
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

} // namespace

// The run as a sequence of small steps: an activity opened, a header table's year listed, one
// document deleted, one batch of loose lines deleted, an activity closed. `fase` -1 opens the
// activity, 0..5 are its header tables, 6 and 7 the loose lines "E" and "S", 8 closes it.
struct TSupresionEjercicio::Impl {
    int ano, actividades;
    int actividad = 0, fase = -1, paso = 0;
    bool listado = false; // the records of the phase are listed
    bool aBorrar = false; // the next step deletes (a document or a batch)
    QList<quint32> pendientes;
    qsizetype posicion = 0;
    quint32 registro = 0; // the document the next step deletes
    db::Table lineas, plazos, cabecera;
    TResultadoSupresion resultado;

    QChar Digito() const { return QChar(u'1' + actividad); }

    void SiguienteFase()
    {
        if (fase >= 0 && fase < 6)
            cabecera.close();
        ++fase;
        listado = aBorrar = false;
        pendientes.clear();
        posicion = 0;
    }

    bool Paso()
    {
        if (actividad >= actividades)
            return false;
        if (fase == -1) {
            const QString nombre = QStringLiteral("CONTENI") + Digito();
            if (!db::tableExists(DirDatos, nombre)) {
                paso += kPasosPorActividad;
                ++actividad;
                return true;
            }
            lineas.open(DirDatos, nombre, QStringLiteral("RFALIN"));
            plazos.open(DirDatos, QStringLiteral("PLAZOS") + Digito(),
                        QStringLiteral("REFERENCIA"));
            SiguienteFase();
            return true;
        }
        if (fase < 6)
            return Cabeceras(kCabeceras[fase]);
        if (fase < 8)
            return LineasSueltas(fase == 6 ? u'E' : u'S');
        lineas.close();
        plazos.close();
        ++actividad;
        fase = -1;
        listado = aBorrar = false;
        return true;
    }

    bool Cabeceras(const TCabeceraEjercicio &c)
    {
        if (aBorrar) {
            aBorrar = false;
            // Read again: another workstation may have changed it since it was listed.
            if (IrARegistro(cabecera, registro) && EnAno(cabecera, ano) && !SeConserva(cabecera, c))
                Documento(c);
            return true;
        }
        if (!listado) {
            const QString nombre = QString::fromLatin1(c.base) + Digito();
            if (!db::tableExists(DirDatos, nombre)) {
                ++paso;
                ++fase;
                return true;
            }
            cabecera.open(DirDatos, nombre, QStringLiteral("FECHA"));
            cabecera.findNearest({QDate(ano, 1, 1)});
            // The year's records are taken first: a delete moves the cursor, and another
            // workstation may add records meanwhile; each is read again before it goes.
            pendientes = Registros(cabecera, [this](const db::Table &t) { return EnAno(t, ano); });
            listado = true;
            return true;
        }
        while (posicion < pendientes.size()) {
            const quint32 r = pendientes[posicion++];
            if (!IrARegistro(cabecera, r) || !EnAno(cabecera, ano) || SeConserva(cabecera, c))
                continue;
            registro = r;
            aBorrar = true;
            return true;
        }
        ++paso;
        SiguienteFase();
        return true;
    }

    // The document's lines, instalments and header, together or not at all.
    void Documento(const TCabeceraEjercicio &c)
    {
        // NUMERO keeps its series' blanks in front ("   25"); only trailing blanks go.
        QString numero = cabecera.fieldByName(QStringLiteral("NUMERO")).asString();
        while (numero.endsWith(u' '))
            numero.chop(1);
        db::WriteGroup grupo = db::joinOrBeginGroup(cabecera);
        const QString prefijo = PrefijoLineas(c.letra, numero);
        lineas.findNearest({prefijo});
        const int nLineas = Borrar(lineas, Registros(lineas, [&prefijo](const db::Table &t) {
                                       return t.fieldByName(QStringLiteral("RFALIN"))
                                                  .asString()
                                                  .left(11)
                                                  .leftJustified(11, u' ') == prefijo;
                                   }));
        int nPlazos = 0;
        if (c.conPlazos) {
            const QString referencia = (QString(c.letra) + numero).left(11);
            plazos.findNearest({referencia});
            nPlazos = Borrar(
                plazos, Registros(plazos, [&referencia](const db::Table &t) {
                    return t.fieldByName(QStringLiteral("REFERENCIA")).asString().trimmed() ==
                           referencia;
                }));
        }
        BorrarConEspera(cabecera);
        grupo.commit();
        resultado.Documentos += 1;
        resultado.Lineas += nLineas;
        resultado.Plazos += nPlazos;
    }

    // The lines of the letter dated in the year, in groups of writes of a batch each.
    bool LineasSueltas(QChar letra)
    {
        if (!listado) {
            lineas.findNearest({QString(letra)});
            pendientes = Registros(lineas, [letra](const db::Table &t) {
                return t.fieldByName(QStringLiteral("RFALIN")).asString().startsWith(letra);
            });
            listado = true;
            aBorrar = !pendientes.isEmpty();
            return true;
        }
        if (aBorrar) {
            db::WriteGroup grupo = db::joinOrBeginGroup(lineas);
            QList<quint32> lote;
            for (quint32 r : pendientes.mid(posicion, kLineasPorGrupo))
                if (IrARegistro(lineas, r) && EnAno(lineas, ano) &&
                    lineas.fieldByName(QStringLiteral("RFALIN")).asString().startsWith(letra))
                    lote.append(r);
            resultado.Lineas += Borrar(lineas, lote);
            grupo.commit();
            posicion += kLineasPorGrupo;
            aBorrar = posicion < pendientes.size();
            return true;
        }
        if (letra == u'S')
            ++paso;
        SiguienteFase();
        return true;
    }
};

TSupresionEjercicio::TSupresionEjercicio(int ano, int actividades) : d_(std::make_unique<Impl>())
{
    d_->ano = ano;
    d_->actividades = actividades;
}

TSupresionEjercicio::~TSupresionEjercicio() = default;

bool TSupresionEjercicio::Paso() { return d_->Paso(); }
bool TSupresionEjercicio::AntesDeBorrar() const { return d_->aBorrar; }
int TSupresionEjercicio::PasoActual() const { return d_->paso; }
int TSupresionEjercicio::Pasos() const { return d_->actividades * kPasosPorActividad; }
const TResultadoSupresion &TSupresionEjercicio::Resultado() const { return d_->resultado; }
void TSupresionEjercicio::MarcarDetenida() { d_->resultado.Detenida = true; }

namespace {

// Every open document browse goes to its first record: the one it stood on may be gone.
void DocumentosAlPrincipio()
{
    for (TFicheros *f : VentanasFicheroAbiertas())
        if (f->TipoDocumento >= 0 && f->Tabla.isOpen()) {
            f->Actualizar();
            f->Tabla.first();
        }
}

// Runs the main menu's item once the dialog that asked for it has closed (its modal loop has
// returned).
void PulsarCuandoCierre(QPointer<QDialog> dialogo, const QString &item)
{
    if (dialogo && dialogo->isVisible()) {
        QTimer::singleShot(0, [dialogo, item] { PulsarCuandoCierre(dialogo, item); });
        return;
    }
    TVQN *principal = TVQN::VQN();
    if (QAction *a = principal ? principal->Opcion(item) : nullptr; a && a->isEnabled())
        a->trigger();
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
    TSupresionEjercicio supresion(ano, actividades);
    int avance = -1;
    auto avisar = [&] {
        if (seguimiento.Avance && supresion.PasoActual() != avance) {
            avance = supresion.PasoActual();
            seguimiento.Avance(avance, supresion.Pasos());
        }
    };
    avisar();
    for (;;) {
        if (supresion.AntesDeBorrar() && seguimiento.Seguir && !seguimiento.Seguir()) {
            supresion.MarcarDetenida();
            break;
        }
        if (!supresion.Paso())
            break;
        avisar();
    }
    return supresion.Resultado();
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
    Label5 = new QLabel(QStringLiteral("<a href=\"#\">pinche aquí.</a>"), Cuerpo);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    // The deletion of a range of documents: this dialog closes and the main menu's item opens it.
    connect(Label5, &QLabel::linkActivated, this, [this] {
        if (supresion_)
            return;
        const QPointer<QDialog> yo(this);
        reject();
        QTimer::singleShot(0, [yo] { PulsarCuandoCierre(yo, QStringLiteral("BorBlo1")); });
    });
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
    pasos_ = new TPasos(
        [this] {
            if (!supresion_ || !supresion_->Paso())
                return false;
            BarraDeEstado1->PosicionProgreso(supresion_->PasoActual());
            return true;
        },
        this);
    // A click on the progress bar removes it: the run stops before the next document.
    pasos_->Seguir = [this] { return BarraDeEstado1->HayProgreso(); };
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        Terminar(false);
        MostrarFallo(fallo);
    };
    connect(pasos_, &TPasos::terminado, this, [this] { Terminar(true); });
    connect(pasos_, &TPasos::detenido, this, [this] { Terminar(false); });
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

TVSuprimir::~TVSuprimir() = default;

void TVSuprimir::reject()
{
    if (supresion_)
        return;
    TVDialogo1::reject();
}

bool TVSuprimir::Suprimiendo() const { return pasos_->EnMarcha(); }

void TVSuprimir::BtnAceptarClick()
{
    if (supresion_)
        return; // a run goes on
    const qint64 tecleado = ValorEntero(Edit1);
    if (tecleado == 0)
        return;
    const int ano = AnoDeEjercicio(int(tecleado));
    if (!ConfirmarHTML(Pregunta(ano)))
        return;
    supresion_ = std::make_unique<TSupresionEjercicio>(ano, Actividades());
    espera_ = std::make_unique<TCursorEspera>();
    Animate1->Iniciar();
    Cuerpo->setEnabled(false);
    BtnAceptar->setEnabled(false);
    BtnCancelar->setEnabled(false);
    BarraDeEstado1->IniciarProgreso(0, supresion_->Pasos());
    pasos_->Iniciar();
}

void TVSuprimir::Terminar(bool cerrar)
{
    pasos_->Detener();
    supresion_.reset();
    Animate1->Detener();
    BarraDeEstado1->TerminarProgreso();
    Cuerpo->setEnabled(true);
    BtnCancelar->setEnabled(true);
    Valida();
    espera_.reset();
    // What was deleted before a stop or a failure stays deleted.
    DocumentosAlPrincipio();
    if (cerrar)
        accept();
}

void RegistrarSuprimirEjercicio()
{
    RegistrarDialogo(QStringLiteral("Suprimir1"),
                     [](QWidget *propietario) -> QDialog * { return new TVSuprimir(propietario); });
}
