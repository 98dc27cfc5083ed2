#include "frame/edempresas.h"

#include "core/mayusculas.h"
#include "core/bancos.h"
#include "core/bloqueored.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/textos.h"
#include "frame/clave.h"
#include "frame/empresas.h"

#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"
#include "platform/text/numformat.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

QLabel *Etiqueta(const QString &texto, QWidget *padre, int x, int y, QWidget *companero)
{
    auto *l = new QLabel(texto, padre);
    l->move(x, y);
    l->setBuddy(companero);
    return l;
}

template <typename T>
T *Enlazar(T *control, db::DataSource *fuente, const char *campo)
{
    control->setDataSource(fuente);
    control->setDataField(QString::fromLatin1(campo));
    return control;
}

db::DBEdit *Edit(QWidget *padre, db::DataSource *fuente, const char *campo, QRect geometria)
{
    auto *e = Enlazar(new db::DBEdit(padre), fuente, campo);
    e->setGeometry(geometria);
    return e;
}

TRenombrarCarpeta &Renombrar()
{
    static TRenombrarCarpeta renombrar;
    return renombrar;
}

} // namespace

TRenombrarCarpeta FijarRenombrarCarpeta(TRenombrarCarpeta renombrar)
{
    return std::exchange(Renombrar(), std::move(renombrar));
}

// ---- Exclusive use of a company folder ----

struct TUsoExclusivoEmpresa::Usos {
    std::vector<std::unique_ptr<db::ExclusiveUse>> tablas;
};

TUsoExclusivoEmpresa::TUsoExclusivoEmpresa(const QString &carpeta, const QString &codigo)
        : usos_(new Usos)
{
    std::unique_ptr<Usos> usos(usos_);
    const QDir dir(carpeta);
    const QStringList tablas =
        dir.entryList({QStringLiteral("*.dbf")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &tabla : tablas) {
        try {
            usos->tablas.push_back(std::make_unique<db::ExclusiveUse>(dir.filePath(tabla)));
        } catch (const db::EngineError &e) {
            if (e.code() != db::ErrorCode::FileInUse)
                throw;
            throw EQuantoria(TEdEmp::TextoEmpresaEnUso(codigo, tabla), 10243);
        }
    }
    usos.release();
}

TUsoExclusivoEmpresa::~TUsoExclusivoEmpresa() { delete usos_; }

// ---- The editor ----

TEdEmp::TEdEmp(QWidget *propietario)
        : TVEditor(propietario, QStringLiteral("EMPRESA.DBF"), kCodigo, true)
{
    setWindowTitle(QStringLiteral("Edición de Empresas"));
    Fuente = new db::DataSource(&Tabla, this);
    Fuente->setAutoEdit(false);

    EditCODIGO = Edit(Panel1, Fuente, "CODIGO", {8, 24, 64, 21});
    EditCODIGO->setValidator(new TMayusculas(EditCODIGO, QStringLiteral("[0-9]{0,5}")));
    Etiqueta(QStringLiteral("&Código"), Panel1, 8, 8, EditCODIGO);
    EditNOMBRE = Edit(Panel1, Fuente, "NOMBRE", {80, 24, 360, 21});
    Etiqueta(QStringLiteral("&Nombre de la Empresa"), Panel1, 80, 8, EditNOMBRE);
    EditDIRECCION = Edit(Panel1, Fuente, "DIRECCION", {8, 66, 432, 21});
    Etiqueta(QStringLiteral("&Dirección"), Panel1, 8, 50, EditDIRECCION);
    EditCIUDAD = Edit(Panel1, Fuente, "CIUDAD", {8, 108, 300, 21});
    Etiqueta(QStringLiteral("CP y &Población"), Panel1, 8, 92, EditCIUDAD);
    EditCIF = Edit(Panel1, Fuente, "CIF", {316, 108, 124, 21});
    EditCIF->setValidator(new TMayusculas(EditCIF, QStringLiteral("[0-9A-Z./\\-]*")));
    Etiqueta(QStringLiteral("C&IF/NIF"), Panel1, 316, 92, EditCIF);

    auto *actividades = new QGroupBox(QStringLiteral("Actividades"), Panel1);
    actividades->setGeometry(8, 134, 432, 62);
    EditACTIVIDAD1 = Edit(actividades, Fuente, "ACTIVIDAD1", {8, 32, 136, 21});
    Etiqueta(QStringLiteral("&1ª Actividad"), actividades, 8, 16, EditACTIVIDAD1);
    EditACTIVIDAD2 = Edit(actividades, Fuente, "ACTIVIDAD2", {148, 32, 136, 21});
    Etiqueta(QStringLiteral("&2ª Actividad"), actividades, 148, 16, EditACTIVIDAD2);
    EditACTIVIDAD3 = Edit(actividades, Fuente, "ACTIVIDAD3", {288, 32, 136, 21});
    Etiqueta(QStringLiteral("&3ª Actividad"), actividades, 288, 16, EditACTIVIDAD3);

    EditRE = Enlazar(new db::DBCheckBox(Panel1), Fuente, "RE");
    EditRE->setGeometry(8, 200, 432, 20);

    auto *retencion = new QGroupBox(QStringLiteral("&Retención"), Panel1);
    retencion->setGeometry(8, 224, 150, 90);
    auto *editRetencion = Enlazar(new TDBEditNum(retencion), Fuente, "RETENCION");
    editRetencion->setUnidades(QStringLiteral("%"));
    editRetencion->setGeometry(8, 24, 80, 21);
    EditRETENCION = editRetencion;
    retencion->setFocusProxy(EditRETENCION);
    EditTIPORET = Enlazar(new db::DBCheckBox(QStringLiteral("Ap&licar sobre el total"), retencion),
                          Fuente, "TIPORET");
    EditTIPORET->setGeometry(8, 54, 138, 20);

    auto *cuenta = new QGroupBox(QStringLiteral("Nº de cuenta"), Panel1);
    cuenta->setGeometry(164, 224, 276, 90);
    EditCCC = Edit(cuenta, Fuente, "CCC", {40, 20, 228, 21});
    EditCCC->setValidator(new TMayusculas(EditCCC, QStringLiteral("[0-9A-Z ]*")));
    Etiqueta(QStringLiteral("I&BAN"), cuenta, 8, 23, EditCCC);
    EditBIC = Edit(cuenta, Fuente, "BIC", {40, 46, 100, 21});
    EditBIC->setValidator(new TMayusculas(EditBIC, QStringLiteral("[0-9A-Z ]*")));
    Etiqueta(QStringLiteral("BIC"), cuenta, 8, 49, EditBIC);
    new QLabel(QStringLiteral("(SWIFT)"), cuenta);
    cuenta->findChildren<QLabel *>().last()->move(148, 49);
    LabelBanco = new QLabel(cuenta);
    LabelBanco->setGeometry(8, 70, 260, 16);

    setTabOrder(EditCODIGO, EditNOMBRE);
    setTabOrder(EditNOMBRE, EditDIRECCION);
    setTabOrder(EditDIRECCION, EditCIUDAD);
    setTabOrder(EditCIUDAD, EditCIF);
    setTabOrder(EditCIF, EditACTIVIDAD1);
    setTabOrder(EditACTIVIDAD1, EditACTIVIDAD2);
    setTabOrder(EditACTIVIDAD2, EditACTIVIDAD3);
    setTabOrder(EditACTIVIDAD3, EditRE);
    setTabOrder(EditRE, EditRETENCION);
    setTabOrder(EditRETENCION, EditTIPORET);
    setTabOrder(EditTIPORET, EditCCC);
    setTabOrder(EditCCC, EditBIC);

    db::Field &codigo = Tabla.fieldByName(kCodigo);
    codigo.setOnSetText([this](db::Field &f, const QString &t) { TablaCODIGOSetText(f, t); });
    codigo.setOnChange([this](db::Field &f) { TablaCODIGOChange(f); });
    Tabla.fieldByName(QStringLiteral("CIF")).setOnSetText([this](db::Field &f, const QString &t) {
        TablaCIFSetText(f, t);
    });
    Tabla.fieldByName(QStringLiteral("CCC")).setOnSetText([this](db::Field &f, const QString &t) {
        TablaCCCSetText(f, t);
    });
    Tabla.fieldByName(QStringLiteral("BIC")).setOnSetText([this](db::Field &f, const QString &t) {
        TablaBICSetText(f, t);
    });
    connect(Fuente, qOverload<>(&db::DataSource::recordChanged), this, [this] { MostrarBanco(); });
}

TEdEmp::~TEdEmp()
{
    // The handlers are kept by the table under the field names: they must not outlive the editor.
    if (Tabla.isOpen()) {
        Tabla.fieldByName(kCodigo).setOnSetText({});
        Tabla.fieldByName(kCodigo).setOnChange({});
        for (const char *campo : {"CIF", "CCC", "BIC"})
            Tabla.fieldByName(QString::fromLatin1(campo)).setOnSetText({});
    }
}

QString TEdEmp::TextoDirectorioExiste(const QString &codigo)
{
    return text::format(
        QStringLiteral("El código %s no puede utilizarse porque ya existe ese directorio dentro "
                       "de \"%s\". (Posiblemente por haber borrado con anterioridad otra "
                       "empresa.)\r\rDeberá borrar ese directorio antes de emplear el código "
                       "nuevo."),
        {codigo, DirRed});
}

QString TEdEmp::TextoDirectorioUsado(const QString &codigo)
{
    return text::format(
        QStringLiteral("El directorio %s ya existe dentro de \"%s\", posiblemente por haber "
                       "borrado con anterioridad otra empresa.\r\rLa nueva empresa usará los "
                       "archivos que ya existen en él. Si desea evitarlo, cancele la edición y "
                       "borre el directorio %0:s."),
        {codigo, DirRed});
}

QString TEdEmp::TextoCambioCodigo()
{
    return text::format(
        QStringLiteral("Para cambiarle el código a una empresa es IMPRESCINDIBLE que el resto de "
                       "los puestos cierren %s. De no ser así, pueden sufrir PROBLEMAS o incluso "
                       "PÉRDIDA DE DATOS.\r\rCierre %0:s en los otros puestos AHORA o cancele la "
                       "edición."),
        {NombreProducto});
}

QString TEdEmp::TextoEmpresaEnUso(const QString &codigo, const QString &motivo)
{
    return text::format(
        QStringLiteral("No se puede cambiar el código de la empresa %s porque la tabla %s está "
                       "abierta en este o en otro puesto. Cierre %s en los otros puestos y las "
                       "ventanas de esa empresa en este, y vuelva a intentarlo."),
        {codigo, motivo, NombreProducto});
}

QString TEdEmp::TextoRenombreFallido(const QString &anterior, const QString &nuevo)
{
    return text::format(
        QStringLiteral("No se ha podido cambiar el nombre del directorio %s por %s dentro de "
                       "\"%s\". La empresa conserva su código %0:s."),
        {anterior, nuevo, DirRed});
}

bool TEdEmp::Editar(bool nuevo, bool modal)
{
    if (nuevo) {
        Tabla.setIndexName(kCodigo);
        const QString codigo = SiguienteCodigo(Tabla, false);
        Tabla.append();
        Tabla.fieldByName(kCodigo).setAsString(codigo);
        Tabla.fieldByName(QStringLiteral("RE")).setAsBoolean(false);
        Tabla.fieldByName(QStringLiteral("TIPORET")).setAsBoolean(false);
    } else {
        if (Fichero)
            Sincronizar(Fichero->TablaFichero());
        EditarConEspera(Tabla);
    }
    codigoInicio_ = Tabla.fieldByName(kCodigo).asString().trimmed();
    return TVEditor::Editar(nuevo, modal);
}

void TEdEmp::Modificar(bool modal)
{
    if (Fichero && Fichero->ModificarHabilitado() && ComprobarClave(Fichero->TablaFichero()))
        TVEditor::Modificar(modal);
}

void TEdEmp::Borrar()
{
    if (!Fichero || !Fichero->BorrarHabilitado())
        return;
    const db::Table &t = Fichero->TablaFichero();
    if (t.recNo() != 0 && !EmpresaCodigo.isEmpty() &&
        t.fieldByName(kCodigo).asString().trimmed() == EmpresaCodigo) {
        MostrarError(TextoEmpresaActiva);
        return;
    }
    if (ComprobarClave(t))
        TVEditor::Borrar();
}

void TEdEmp::showEvent(QShowEvent *evento)
{
    TVEditor::showEvent(evento);
    EditRE->setText(QStringLiteral("&Empresa acogida al régimen de ") + NombreRE.left(36));
    MostrarBanco();
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
}

void TEdEmp::MostrarBanco()
{
    if (!Tabla.isOpen() || (Tabla.recNo() == 0 && Tabla.state() != db::Table::State::Insert)) {
        LabelBanco->clear();
        return;
    }
    MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString().trimmed(),
                       Tabla.fieldByName(QStringLiteral("BIC")).asString().trimmed(), LabelBanco);
}

void TEdEmp::TablaCODIGOSetText(db::Field &campo, const QString &texto)
{
    const QString codigo = texto.trimmed();
    // The code names a folder under the data root: digits only, whatever reached the field.
    if (!SoloDigitos(codigo) || codigo.size() > 5)
        throw EQuantoria(QStringLiteral("El código de la empresa sólo puede tener cinco dígitos."));
    campo.setAsString(codigo.isEmpty() ? codigo : RellenarCeros(codigo, 5));
}

void TEdEmp::TablaCODIGOChange(db::Field &campo)
{
    if (sinComprobar_)
        return;
    const QString codigo = campo.asString().trimmed();
    if (codigo.isEmpty() || codigo == codigoInicio_)
        return;
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    bool existe = false;
    {
        db::Table Table1;
        Table1.open(DirRed, QStringLiteral("EMPRESA.DBF"), kCodigo, db::Table::Access::ReadOnly);
        existe = Table1.findKey({codigo});
    }
    if (existe) {
        TVClave clave(QApplication::activeWindow());
        if (!clave.PedirClave(codigo)) {
            campo.setAsString(QString());
            return;
        }
        // The editor now edits that company.
        Tabla.cancel();
        QApplication::beep();
        Tabla.findKey({codigo});
        if (Fichero)
            Fichero->TablaFichero().findKey({codigo});
        EditarConEspera(Tabla);
        codigoInicio_ = codigo;
        return;
    }
    if (codigo.size() != 5)
        return;
    if (QFileInfo::exists(DirRed + codigo)) {
        if (!insertando) {
            MostrarError(TextoDirectorioExiste(codigo));
            campo.setAsString(QString());
        } else {
            MostrarAviso(TextoDirectorioUsado(codigo));
        }
        return;
    }
    if (!insertando)
        MostrarAviso(TextoCambioCodigo());
}

void TEdEmp::TablaCIFSetText(db::Field &campo, const QString &texto)
{
    campo.setAsString(CompletarNIF(texto));
}

void TEdEmp::TablaCCCSetText(db::Field &campo, const QString &texto)
{
    QString iban;
    ValidarIBAN(&campo, texto, iban);
    Tabla.fieldByName(QStringLiteral("BIC")).setAsString(BICDeIBAN(iban));
    MostrarBanco();
}

void TEdEmp::TablaBICSetText(db::Field &campo, const QString &texto)
{
    QString bic;
    ValidarBIC(&campo, texto, bic);
    MostrarBanco();
}

void TEdEmp::CambiarCarpeta(const QString &anterior, const QString &nuevo)
{
    const QString origen = DirRed + anterior;
    const QString destino = DirRed + nuevo;
    // A folder that appeared meanwhile is never overwritten, even an empty one.
    if (!QFileInfo::exists(origen))
        return; // nothing to move: the company never had a folder
    if (QFileInfo::exists(destino) ||
        !(Renombrar() ? Renombrar()(origen, destino) : QDir().rename(origen, destino)))
        throw EInOutError(TextoRenombreFallido(anterior, nuevo));
}

void TEdEmp::BtnAceptarClick()
{
    BtnAceptar->setFocus();
    Fuente->updateRecord();
    const struct {
        QWidget *control;
        const char *titulo;
    } obligatorios[] = {
        {EditCODIGO, "Código"}, {EditNOMBRE, "Nombre"}, {EditDIRECCION, "Dirección"},
        {EditCIUDAD, "Ciudad"}, {EditCIF, "CIF"},       {EditACTIVIDAD1, "Actividad 1"},
    };
    for (const auto &o : obligatorios) {
        if (CampoObligatorio(o.control, QString::fromUtf8(o.titulo))) {
            ModalResult = mrNone;
            return;
        }
    }
    if (EditCCC->text().trimmed().isEmpty() != EditBIC->text().trimmed().isEmpty()) {
        MostrarError(TextoIBANyBIC);
        ModalResult = mrNone;
        return;
    }
    db::Field &actividad2 = Tabla.fieldByName(QStringLiteral("ACTIVIDAD2"));
    db::Field &actividad3 = Tabla.fieldByName(QStringLiteral("ACTIVIDAD3"));
    if (actividad2.asString().trimmed().isEmpty() && !actividad3.asString().trimmed().isEmpty()) {
        actividad2.setAsString(actividad3.asString());
        actividad3.setAsString(QString());
    }

    const bool insertando = Tabla.state() == db::Table::State::Insert;
    const QString codigo = Tabla.fieldByName(kCodigo).asString().trimmed();
    const QString anterior = codigoInicio_;
    const bool cambiaCodigo = !insertando && !anterior.isEmpty() && codigo != anterior;
    // Nobody may have the company open while its folder changes name: held from before the row
    // is stored until after the rename.
    std::unique_ptr<TUsoExclusivoEmpresa> uso;
    if (cambiaCodigo && QFileInfo::exists(DirRed + anterior))
        uso = std::make_unique<TUsoExclusivoEmpresa>(DirRed + anterior, anterior);
    if (insertando)
        CodigoEmpresaNueva = codigo;

    TVEditor::BtnAceptarClick();

    if (Tabla.Renumerado()) {
        codigoInicio_.clear();
        if (insertando)
            CodigoEmpresaNueva = Tabla.fieldByName(kCodigo).asString().trimmed();
    }
    if (cambiaCodigo) {
        try {
            CambiarCarpeta(anterior, codigo);
        } catch (...) {
            // The row goes back to the folder that still holds the data.
            uso.reset();
            {
                const QScopedValueRollback sinComprobar(sinComprobar_, true);
                EditarConEspera(Tabla);
                Tabla.fieldByName(kCodigo).setAsString(anterior);
                Tabla.post();
            }
            MostrarFallo();
        }
    }
    uso.reset();
    if (!codigoInicio_.isEmpty() && codigoInicio_ == EmpresaCodigo)
        ActivarEmpresa(Tabla, false);
}
