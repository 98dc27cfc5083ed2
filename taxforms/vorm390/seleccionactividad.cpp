/*
 * Classifies an activity and hands back its description, key and epigraph. The constructor reads
 * the epigraph lines once; a click on radio 1 to 4, or on a group, becomes a pair of five-digit
 * bounds with which EpigrafesEntre filters those lines for ListBox2. Accepting goes through done,
 * which asks Resultado whether the choice is complete, and Elegir then copies it into the caller's
 * boxes. The functions outside the class hold the text rules and share one item layout: a
 * four-character code, " - " and the description.
 */
#include "taxforms/vorm390/seleccionactividad.h"

#include "core/mensajes.h"
#include "platform/text/codepage.h"
#include "taxforms/common/asistenteanual.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

bool CargarEpigrafes(const QString &fichero, QStringList *lineas, QString *error)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("No se encuentra el archivo \"%1\" en la carpeta \"%2\".")
                         .arg(QFileInfo(fichero).fileName(),
                              QDir::toNativeSeparators(QFileInfo(fichero).absolutePath()));
        return false;
    }
    // Reached only once the file is open, so a failed open leaves the caller's list as it was.
    lineas->clear();
    for (QByteArray b : f.readAll().split('\n')) {
        if (b.endsWith('\r'))
            b.chop(1);
        if (b.isEmpty())
            continue;
        QString l = text::toUnicode(b);
        // EpigrafesEntre reads the fifth character of every line, so a shorter one is padded to
        // have it. A full line such as "18611Foo" becomes "18611 - Foo" below.
        if (l.size() < 5)
            l = l.leftJustified(5, QLatin1Char(' '));
        l.insert(5, QStringLiteral(" - "));
        lineas->append(l);
    }
    return true;
}

QStringList EpigrafesEntre(const QStringList &lineas, const QString &bajo, const QString &alto)
{
    QStringList r;
    for (const QString &l : lineas) {
        // Codes are compared as text, which gives numeric order because code and bounds all have
        // five characters. A blank sorts before "0": "1860 " would fall below the bound "18600",
        // while read as "18600" it is included. Only the copy is changed; the item keeps its
        // blank.
        QString codigo = l.left(5);
        if (codigo.at(4) == QLatin1Char(' '))
            codigo[4] = QLatin1Char('0');
        if (codigo >= bajo && codigo <= alto)
            r << l.mid(1);
    }
    return r;
}

const QStringList &GruposActividad()
{
    // RangoDeGrupo reads the bounds out of these texts, so a changed or added group must end in
    // "(dddd a dddd)" with four digits on each side. The order of the rows has no meaning to the
    // code.
    static const QStringList l = {
        QStringLiteral("Ganadería independiente (0000 a 0999)"),
        QStringLiteral("Energía y agua (1000 a 1999)"),
        QStringLiteral("Minerales no energéticos y derivados; química (2000 a 2999)"),
        QStringLiteral("Transformación de metales; mecánica de precisión (3000 a 3999)"),
        QStringLiteral("Otras industrias manufactureras (4000 a 4999)"),
        QStringLiteral("Construcción (5000 a 5999)"),
        QStringLiteral("Comercio mayor (6100 a 6199)"),
        QStringLiteral("Recuperación de productos (6200 a 6299)"),
        QStringLiteral("Intermediarios del comercio (6300 a 6399)"),
        QStringLiteral("Comercio menor (6400 a 6699)"),
        QStringLiteral("Restaurantes, bares y cafeterías (6700 a 6799)"),
        QStringLiteral("Hospedaje (6800 a 6899)"),
        QStringLiteral("Reparaciones (6900 a 6999)"),
        QStringLiteral("Transporte y comunicaciones (7000 a 7999)"),
        QStringLiteral("Servicios financieros (8100 a 8199)"),
        QStringLiteral("Seguros (8200 a 8299)"),
        QStringLiteral("Servicios a las empresas (8300 a 8599)"),
        QStringLiteral("Otros servicios (9000 a 9999)"),
    };
    return l;
}

std::pair<QString, QString> RangoDeGrupo(const QString &grupo)
{
    // The eleven characters before the closing bracket are the range: "Construcción (5000 a 5999)"
    // gives "15000" and "15999". The "1" is the section digit that the file's codes carry and the
    // group texts omit. A text without room for a range gives two empty bounds, which match no
    // line.
    const qsizetype p = grupo.lastIndexOf(QLatin1Char(')'));
    if (p < 11)
        return {};
    return {QLatin1Char('1') + grupo.mid(p - 11, 4), QLatin1Char('1') + grupo.mid(p - 4, 4)};
}

bool ResultadoActividad(int radio, const QString &item, const QString &libre, TActividadElegida *r)
{
    // Radios 5 to 7 need no epigraph and ignore the list's item: they give the keys "4", "5" and
    // "6" with an empty epigraph. Radio 6 has a fixed description, the other two take the free
    // text.
    switch (radio) {
    case 6:
        *r = {QStringLiteral("SUJETOS PASIVOS SIN ACTIVIDAD"), QStringLiteral("5"), {}};
        return true;
    case 5:
        *r = {libre, QStringLiteral("4"), {}};
        return true;
    case 7:
        *r = {libre, QStringLiteral("6"), {}};
        return true;
    default:
        break;
    }
    if (item.isEmpty())
        return false;
    // The code ends at the first blank and the description starts after seven characters, four of
    // code and three of separator. "8611 - Foo" gives "8611" and "Foo"; the three-digit "861  -
    // Foo" gives "861" and "Foo", as its blank fourth character still counts in the seven.
    const qsizetype blanco = item.indexOf(QLatin1Char(' '));
    r->Descripcion = item.mid(7);
    r->Epigrafe = blanco < 0 ? item : item.left(blanco);
    r->Clave = radio == 1   ? QStringLiteral("1")
               : radio == 4 ? QStringLiteral("3")
                            : QStringLiteral("2");
    return true;
}

namespace {

void Habilitar(QWidget *w, bool si)
{
    w->setEnabled(si);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, si ? QColor(Qt::white) : QColor(0xA0, 0xA0, 0xA0));
    w->setPalette(p);
}

} // namespace

TVSelAct::TVSelAct(const QString &fichero, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TVSelAct"));
    setWindowTitle(QStringLiteral("Selección de actividad"));
    cargado_ = CargarEpigrafes(fichero, &lineas_, &error_);
    auto *v = new QVBoxLayout(this);
    // Entry 0 is unused so that index, radio number and object name agree.
    const char *textos[8] = {nullptr,
                             "Actividades &empresariales sujetas a I.A.E.",
                             "Actividades &profesionales sujetas a I.A.E.",
                             "Actividades a&rtísticas sujetas a I.A.E.",
                             "Arrendadores de &locales de negocio",
                             "Actividades agrí&colas, ganaderas o pesqueras no sujetas a I.A.E.",
                             "&Sujetos pasivos que no hayan iniciado su actividad y no estén "
                             "dados de alta en el I.A.E.",
                             "Otras actividades no sujetas a I.A.E."};
    for (int i = 1; i <= 7; ++i) {
        RadioButton[i] = new QRadioButton(QString::fromUtf8(textos[i]), this);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        connect(RadioButton[i], &QRadioButton::clicked, this, [this, i] { RadioClick(i); });
    }
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(GruposActividad());
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setMinimumWidth(520);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new TFiltroTeclas(TFiltroTeclas::ftEntidad, 40, Edit1));
    v->addWidget(RadioButton[1]);
    v->addWidget(ListBox1);
    for (int i : {2, 3, 4, 5, 7})
        v->addWidget(RadioButton[i]);
    auto *etiqueta = new QLabel(QStringLiteral("Descripción de la actividad"), this);
    etiqueta->setBuddy(Edit1);
    v->addWidget(etiqueta);
    v->addWidget(Edit1);
    v->addWidget(RadioButton[6]);
    v->addWidget(ListBox2, 1);
    auto *botones = new QDialogButtonBox(this);
    auto *aceptar = botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("Button1"));
    aceptar->setDefault(true);
    auto *salir = botones->addButton(QStringLiteral("Salir"), QDialogButtonBox::RejectRole);
    salir->setObjectName(QStringLiteral("Button2"));
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(botones);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // setChecked emits toggled but not clicked, so the connections above do not run RadioClick
    // here. The explicit call sets which boxes are enabled and fills the list for the first group.
    RadioButton[1]->setChecked(true);
    ListBox1->setCurrentRow(0);
    RadioClick(1);
}

int TVSelAct::Radio() const
{
    for (int i = 1; i <= 7; ++i)
        if (RadioButton[i]->isChecked())
            return i;
    return 1;
}

void TVSelAct::LlenarEpigrafes(const QString &bajo, const QString &alto)
{
    ListBox2->clear();
    ListBox2->addItems(EpigrafesEntre(lineas_, bajo, alto));
    // Selecting the first row gives "&Aceptar" an epigraph at once; an empty list leaves no
    // current item and Resultado then refuses.
    if (ListBox2->count() > 0)
        ListBox2->setCurrentRow(0);
}

void TVSelAct::ListBox1Click()
{
    // The signal comes from any change of row, so the epigraphs of radios 2 to 4 are protected
    // from being replaced by a group's.
    if (!RadioButton[1]->isChecked() || !ListBox1->currentItem())
        return;
    const auto [bajo, alto] = RangoDeGrupo(ListBox1->currentItem()->text());
    LlenarEpigrafes(bajo, alto);
}

void TVSelAct::RadioClick(int radio)
{
    Habilitar(ListBox1, radio == 1);
    Habilitar(ListBox2, radio >= 1 && radio <= 4);
    Habilitar(Edit1, radio == 5 || radio == 7);
    switch (radio) {
    case 1:
        ListBox1Click();
        break;
    case 2:
        LlenarEpigrafes(QStringLiteral("20000"), QStringLiteral("29999"));
        break;
    case 3:
        LlenarEpigrafes(QStringLiteral("30000"), QStringLiteral("39999"));
        break;
    case 4:
        // These section 1 codes appear in no text of GruposActividad, so they are offered only
        // here.
        LlenarEpigrafes(QStringLiteral("18600"), QStringLiteral("18999"));
        break;
    default:
        break;
    }
}

bool TVSelAct::Resultado(TActividadElegida *r) const
{
    const QListWidgetItem *i = ListBox2->currentItem();
    return ResultadoActividad(Radio(), i ? i->text() : QString(), Edit1->text(), r);
}

void TVSelAct::done(int r)
{
    TActividadElegida e;
    // accept() ends in this virtual method, for the button as for a double click on an epigraph.
    // Returning without calling QDialog::done keeps the dialog open; leaving with "Salir" is never
    // refused.
    if (r == QDialog::Accepted && !Resultado(&e)) {
        MostrarAviso(QStringLiteral("Elija un epígrafe de la lista."));
        return;
    }
    QDialog::done(r);
}

bool TVSelAct::Elegir(QLineEdit *descripcion, QLineEdit *clave, QLineEdit *epigrafe)
{
    if (exec() != QDialog::Accepted)
        return false;
    TActividadElegida e;
    if (!Resultado(&e))
        return false;
    // The cuts match the lengths of the wizard's boxes, 40 for EditAct and 4 for EditIAE.
    descripcion->setText(e.Descripcion.left(40));
    clave->setText(e.Clave);
    epigrafe->setText(e.Epigrafe.left(4));
    return true;
}
