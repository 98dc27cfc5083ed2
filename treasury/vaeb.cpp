#include "treasury/vaeb.h"

#include "core/bancos.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "core/textos.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString SinBlancos(const QString &texto)
{
    QString r = texto;
    r.remove(u' ').remove(u'_');
    return r;
}

QLineEdit *Edit(QWidget *padre, int maximo, const QString &patron)
{
    auto *e = new QLineEdit(padre);
    e->setMaxLength(maximo);
    if (!patron.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(patron), e));
    return e;
}

} // namespace

TVAEB::TVAEB(QWidget *parent) : TVDialogo0(parent)
{
    setWindowTitle(QStringLiteral("Creación de un fichero para presentar en su banco o caja"));
    auto *principal = new QVBoxLayout(Panel1);

    auto *formato = new QGroupBox(QStringLiteral("Formato del fichero"), Panel1);
    auto *lf = new QVBoxLayout(formato);
    grupo_ = new QButtonGroup(this);
    const char *formatos[3] = {"Cuaderno &19.14 de la SEPA (Adeudos directos)",
                               "Cuaderno 1&9 de la AEB (Adeudos por domiciliaciones)",
                               "Cuaderno &58 de la AEB (Anticipos de créditos comerciales)"};
    for (int i = 0; i < 3; ++i) {
        RadioFormato[i] = new QRadioButton(QString::fromUtf8(formatos[i]), formato);
        grupo_->addButton(RadioFormato[i], i);
        lf->addWidget(RadioFormato[i]);
    }
    RadioFormato[0]->setChecked(true);
    principal->addWidget(formato);

    auto *empresa = new QGroupBox(QStringLiteral("Datos de su empresa"), Panel1);
    auto *le = new QGridLayout(empresa);
    le->addWidget(new QLabel(QStringLiteral("Cualquier cambio afectará sólo a la confección del "
                                            "fichero"),
                             empresa),
                  0, 0, 1, 4);
    Edit1 = Edit(empresa, 40, {});
    Edit2 = Edit(empresa, 40, {});
    Edit3 = Edit(empresa, 9, QStringLiteral("[0-9A-Za-z]*"));
    Edit4 = Edit(empresa, 3, QStringLiteral("[0-9]*"));
    MaskEdit1 = new QLineEdit(empresa);
    // Two letters, then digits in groups of four; each place may stay empty.
    MaskEdit1->setInputMask(QStringLiteral(">aa00 0000 0000 0000 0000 0000;_"));
    MaskEdit2 = new QLineEdit(empresa);
    MaskEdit2->setInputMask(QStringLiteral(">aaaaaannnnn;_"));
    LabelBanco = new QLabel(empresa);
    auto fila = [&](int f, const QString &titulo, QWidget *control, QWidget *nota = nullptr) {
        auto *l = new QLabel(titulo, empresa);
        l->setBuddy(control);
        le->addWidget(l, f, 0);
        le->addWidget(control, f, 1);
        if (nota)
            le->addWidget(nota, f, 2, 1, 2);
    };
    fila(1, QStringLiteral("&Presentador"), Edit1);
    fila(2, QStringLiteral("&Ordenante"), Edit2);
    fila(3, QStringLiteral("C&IF"), Edit3);
    fila(4, QStringLiteral("&Sufijo"), Edit4,
         new QLabel(QStringLiteral("Utilice el sufijo '000' salvo que su banco o caja le "
                                   "indique otra cosa"),
                    empresa));
    fila(5, QStringLiteral("I&BAN"), MaskEdit1);
    fila(6, QStringLiteral("BI&C"), MaskEdit2, new QLabel(QStringLiteral("(SWIFT)"), empresa));
    le->addWidget(LabelBanco, 7, 1, 1, 3);
    principal->addWidget(empresa);

    auto *fecha = new QHBoxLayout;
    LabelFecha = new QLabel(QStringLiteral("F&echa cobro"), Panel1);
    EditFecha = new QLineEdit(FechaATexto(Hoy()), Panel1);
    LabelFecha->setBuddy(EditFecha);
    RFecha = new TRFecha(Panel1);
    RFecha->setCampoEdit(EditFecha);
    fecha->addWidget(LabelFecha);
    fecha->addWidget(EditFecha);
    fecha->addWidget(RFecha);
    fecha->addStretch(1);
    principal->addLayout(fecha);

    auto *lc = new QLabel(QStringLiteral("Carpeta &donde se creará"), Panel1);
    DirTree = new QTreeWidget(Panel1);
    DirTree->setHeaderHidden(true);
    DirTree->setColumnCount(1);
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *raiz = new QTreeWidgetItem(DirTree, {QFileInfo(documentos).fileName()});
    raiz->setData(0, Qt::UserRole, documentos);
    LlenarCarpeta(raiz);
    raiz->setExpanded(true);
    DirTree->setCurrentItem(raiz);
    connect(DirTree, &QTreeWidget::itemExpanded, this, &TVAEB::LlenarCarpeta);
    lc->setBuddy(DirTree);
    principal->addWidget(lc);
    principal->addWidget(DirTree, 1);

    auto *nombre = new QHBoxLayout;
    auto *ln = new QLabel(QStringLiteral("&Nombre"), Panel1);
    Edit5 = Edit(Panel1, 255, QStringLiteral("[^\"*/:<>?\\\\|]*"));
    Edit5->setText(QStringLiteral("Recibos.txt"));
    ln->setBuddy(Edit5);
    nombre->addWidget(ln);
    nombre->addWidget(Edit5, 1);
    principal->addLayout(nombre);

    auto *botones = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Crear el &fichero"), Panel1);
    BitBtn1->setDefault(true);
    BitBtn1->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    botones->addStretch(1);
    botones->addWidget(BitBtn1);
    botones->addWidget(BitBtn2);
    principal->addLayout(botones);

    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, MaskEdit1, MaskEdit2, EditFecha, Edit5})
        connect(e, &QLineEdit::textChanged, this, &TVAEB::Valida);
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            const int cursor = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(cursor);
        });
    connect(Edit4, &QLineEdit::editingFinished, this, &TVAEB::Edit4Exit);
    connect(MaskEdit1, &QLineEdit::editingFinished, this, &TVAEB::MaskEdit1Exit);
    connect(MaskEdit2, &QLineEdit::editingFinished, this, &TVAEB::MaskEdit2Exit);
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TVAEB::Valida);
    connect(grupo_, &QButtonGroup::idClicked, this, &TVAEB::RadioGroup1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TVAEB::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FijarTamanoDiseno(QSize(560, 560));
    Valida();
}

void TVAEB::Poner(const DatosRemesa &d, const QString &bic)
{
    Edit1->setText(d.presentador.left(40).toUpper());
    Edit2->setText(d.ordenante.left(40).toUpper());
    QString nif;
    for (QChar c : d.nif.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            nif += c;
    Edit3->setText(nif.left(9));
    Edit4->setText(d.sufijo.left(3));
    Edit4Exit();
    MaskEdit1->setText(d.iban.toUpper());
    MaskEdit2->setText(bic.trimmed().toUpper());
    codigoProvincia_ = d.codigoProvincia.left(9);
    cpPoblacion_ = d.cpPoblacion;
    if (d.fecha.isValid())
        EditFecha->setText(FechaATexto(d.fecha));
    Valida();
}

DatosRemesa TVAEB::Datos() const
{
    DatosRemesa d;
    d.formato = grupo_->checkedId();
    d.presentador = Edit1->text();
    d.ordenante = Edit2->text();
    d.nif = Edit3->text();
    d.sufijo = Edit4->text();
    d.iban = MaskEdit1->text().replace(u'_', u' ');
    d.fecha = TextoAFecha(NormalizarFecha(EditFecha->text(), false));
    d.fichero = QDir(Carpeta()).filePath(Edit5->text());
    d.codigoProvincia = codigoProvincia_;
    d.cpPoblacion = cpPoblacion_;
    d.tidRecibos = QString(TIDRecibos);
    return d;
}

QString TVAEB::BIC() const { return SinBlancos(MaskEdit2->text()); }

QString TVAEB::Carpeta() const
{
    const QTreeWidgetItem *item = DirTree->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TVAEB::LlenarCarpeta(QTreeWidgetItem *item)
{
    if (item->data(0, Qt::UserRole + 1).toBool())
        return;
    item->setData(0, Qt::UserRole + 1, true);
    qDeleteAll(item->takeChildren());
    const QDir carpeta(item->data(0, Qt::UserRole).toString());
    for (const QFileInfo &hija :
         carpeta.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto *h = new QTreeWidgetItem(item, {hija.fileName()});
        h->setData(0, Qt::UserRole, hija.absoluteFilePath());
        // A placeholder makes the level expandable until it is read.
        if (!QDir(hija.absoluteFilePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            new QTreeWidgetItem(h);
    }
}

QTreeWidgetItem *TVAEB::ItemDe(const QString &carpeta)
{
    // A folder outside the documents folder gets an item of its own at the top.
    const QString buscada = QDir::cleanPath(carpeta);
    for (int i = 0; i < DirTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = DirTree->topLevelItem(i);
        const QString ruta = item->data(0, Qt::UserRole).toString();
        if (ruta == buscada)
            return item;
        if (!buscada.startsWith(ruta + u'/'))
            continue;
        for (const QString &parte : buscada.mid(ruta.size() + 1).split(u'/')) {
            LlenarCarpeta(item);
            QTreeWidgetItem *siguiente = nullptr;
            for (int h = 0; h < item->childCount() && !siguiente; ++h)
                if (item->child(h)->text(0) == parte)
                    siguiente = item->child(h);
            if (!siguiente)
                return nullptr;
            item->setExpanded(true);
            item = siguiente;
        }
        return item;
    }
    auto *item = new QTreeWidgetItem(DirTree, {buscada});
    item->setData(0, Qt::UserRole, buscada);
    LlenarCarpeta(item);
    return item;
}

void TVAEB::setCarpeta(const QString &carpeta)
{
    if (QTreeWidgetItem *item = ItemDe(carpeta))
        DirTree->setCurrentItem(item);
    Valida();
}

void TVAEB::Valida()
{
    const QString carpeta = Carpeta();
    BitBtn1->setEnabled(
        !Edit1->text().isEmpty() && !Edit2->text().isEmpty() && !Edit3->text().isEmpty() &&
        Edit4->text().size() == 3 && SinBlancos(MaskEdit1->text()).size() == 24 &&
        SinBlancos(MaskEdit2->text()).size() == 11 && !Edit5->text().isEmpty() &&
        !EditFecha->text().trimmed().isEmpty() && !carpeta.isEmpty() && QFileInfo(carpeta).isDir());
}

void TVAEB::Edit4Exit()
{
    if (!Edit4->text().isEmpty())
        Edit4->setText(RellenarCeros(Edit4->text(), 3));
}

void TVAEB::MaskEdit1Exit()
{
    const QString iban = ValidarIBAN(SinBlancos(MaskEdit1->text()));
    MaskEdit1->setText(iban);
    MaskEdit2->setText(BICDeIBAN(iban));
    MostrarNombreBanco(iban, BIC(), LabelBanco);
}

void TVAEB::MaskEdit2Exit()
{
    MaskEdit2->setText(ValidarBIC(BIC()));
    MostrarNombreBanco(MaskEdit1->text(), BIC(), LabelBanco);
}

void TVAEB::RadioGroup1Click()
{
    LabelFecha->setText(grupo_->checkedId() == RemesaSEPA1914
                            ? QStringLiteral("F&echa cobro")
                            : QStringLiteral("F&echa presentación"));
}

void TVAEB::AlMostrar()
{
    MostrarNombreBanco(MaskEdit1->text(), BIC(), LabelBanco);
    Valida();
}

void TVAEB::BitBtn1Click()
{
    BitBtn1->setFocus(); // pending exits run first
    Edit4Exit();
    Valida();
    if (!BitBtn1->isEnabled())
        return;
    const QString fecha = NormalizarFecha(EditFecha->text(), true);
    if (fecha.isEmpty())
        return;
    EditFecha->setText(fecha);
    if (grupo_->checkedId() == RemesaAEB58) {
        QString digitos;
        for (QChar c : codigoProvincia_.left(2))
            if (c.isDigit())
                digitos += c;
        const int provincia = digitos.toInt();
        if (digitos.size() != 2 || provincia < 1 || provincia > 52) {
            codigoProvincia_.clear();
            MostrarError(QStringLiteral(
                "Para la confección del fichero en el formato del folleto 58 es preciso un dato "
                "que se extrae del código postal de la empresa. Deberá editar la ficha de la misma "
                "y hacerlo constar al princio del campo 'CP y Población'"));
            reject();
            return;
        }
        codigoProvincia_ = digitos + QStringLiteral("0000000");
    }
    const QString ruta = QDir(Carpeta()).filePath(Edit5->text());
    if (QFileInfo::exists(ruta) &&
        !Confirmar(QStringLiteral("El fichero \"%1\" ya existe. ¿Desea sobrescribirlo?").arg(ruta)))
        return;
    accept();
}

bool TVAEB::TeclaF6(int tecla)
{
    if (tecla != Qt::Key_F6)
        return false;
    const bool blancos = TIDRecibos == u'0';
    if (Confirmar(QStringLiteral("Los campos opcionales numéricos del formato SEPA se rellenarán "
                                 "con ") +
                  (blancos ? QStringLiteral("espacios en blanco") : QStringLiteral("ceros")) +
                  QStringLiteral(".\r¿Está seguro de querer confirmar el cambio?\r\r(Si no sabe "
                                 "a qué hace referencia esta pregunta, responda \"No\".)"))) {
        TIDRecibos = blancos ? QLatin1Char('_') : QLatin1Char('0');
        GuardarEmpresaIni();
    }
    return true;
}

void TVAEB::keyPressEvent(QKeyEvent *event)
{
    if (FormKeyDown(event->key()) || TeclaF6(event->key()))
        return;
    TVDialogo0::keyPressEvent(event);
}
