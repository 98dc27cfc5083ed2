/*
 * Builds the expense editor on top of TVEditorGP and switches it between two layouts, one with a
 * lines grid and one with typed figures. The tick CheckSINCON chooses the layout, and Distribuir
 * applies it to two lists of widgets filled in the constructor. Typing in a figure, or a change of
 * its field, leads to CalculaSinCont, which reads the edits through Tecleado and shows the totals.
 * With lines, the totals come from the base's Calcula instead. The base must have made its labels
 * first, since the typed edits copy their positions.
 */
#include "documents/edgastos.h"

#include "core/barraestado.h"
#include "core/rapidos.h"
#include "core/basico.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"

#include "platform/db/field.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

TEdGas::TEdGas(QWidget *propietario) : TVEditorGP(propietario, 0)
{
    QWidget *p = TabSheet1;
    // Makes an edit bound to a header field and names it after that field: "BASE1" gives
    // "EditBASE1". The calculators below derive their own names from this one.
    auto enlazar = [this](QWidget *padre, const char *campo) {
        auto *e = new db::DBEdit(padre);
        e->setDataSource(Fuente);
        e->setDataField(QString::fromLatin1(campo));
        e->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(campo));
        return e;
    };
    auto *titulo = new QLabel(QStringLiteral("Fra. de&l proveedor"), p);
    titulo->setGeometry(474, 78, 140, 18);
    EditNUMFACTURA = enlazar(p, "NUMFACTURA");
    EditNUMFACTURA->setGeometry(474, 96, 140, 22);
    titulo->setBuddy(EditNUMFACTURA);

    CheckSINCON =
        new db::DBCheckBox(QStringLiteral("Factura de gasto &sin contenido"), GrupoContenido);
    CheckSINCON->setDataSource(Fuente);
    CheckSINCON->setDataField(QStringLiteral("SINCONT"));
    CheckSINCON->setObjectName(QStringLiteral("EditSINCON"));
    CheckSINCON->setGeometry(8, 276, 300, 18);
    // The clicked signal comes from the user's action and not from setChecked, so loading a record
    // does not run the handler. Failures are shown here because an exception must not travel
    // through Qt's event loop.
    connect(CheckSINCON, &QCheckBox::clicked, this, [this] {
        if (Bloqueado())
            return;
        try {
            EditSINCONClick();
        } catch (...) {
            MostrarFallo();
        }
    });

    // The typed figures take the places of the base, VAT percent and surcharge percent labels.
    for (std::size_t g = 0; g < 3; ++g) {
        // Group index 0 stands for the fields BASE1, IVA1 and RE1. The byte arrays are named
        // variables so that constData stays valid during the calls.
        const QString n = QString::number(g + 1);
        const QByteArray base = "BASE" + n.toLatin1(), iva = "IVA" + n.toLatin1(),
                         re = "RE" + n.toLatin1();
        EditBASEi[g] = enlazar(p, base.constData());
        EditBASEi[g]->setGeometry(LabelBI[g]->geometry());
        EditIVAi[g] = enlazar(p, iva.constData());
        EditIVAi[g]->setGeometry(LabelPI[g]->geometry());
        EditREi[g] = enlazar(p, re.constData());
        EditREi[g]->setGeometry(LabelPR[g]->geometry());
        for (QLineEdit *e :
             {static_cast<QLineEdit *>(EditBASEi[g]), static_cast<QLineEdit *>(EditIVAi[g]),
              static_cast<QLineEdit *>(EditREi[g])})
            e->setAlignment(Qt::AlignRight);
    }
    EditRETENIDO = enlazar(p, "RETENIDO");
    EditRETENIDO->setGeometry(LabelRet->geometry());
    EditRETENIDO->setAlignment(Qt::AlignRight);
    // The calculator beside each typed amount.
    QList<QWidget *> calculadoras;
    for (db::DBEdit *e : {EditBASEi[0], EditBASEi[1], EditBASEi[2], EditRETENIDO}) {
        // The edit gives up 20 pixels for a 2-pixel gap and an 18-pixel button. An edit covering
        // 100 to 179 shrinks to 100 to 159, and its button covers 161 to 178.
        QRect g = e->geometry();
        g.setWidth(g.width() - 20);
        e->setGeometry(g);
        auto *b = new TRNumero(p);
        // The replacement works on a copy of the name, so "EditBASE1" gives the button
        // "RNumeroBASE1" and the edit keeps its own.
        b->setObjectName(
            e->objectName().replace(QStringLiteral("Edit"), QStringLiteral("RNumero")));
        b->setGeometry(g.right() + 2, g.top(), 18, g.height());
        b->setCampoEdit(e);
        calculadoras << b;
    }

    conContenido_ = {GridCont,    EditDESCUENTO, EditRE,   EditRETIENE,
                     CheckEXENTO, CheckIVAINCL,  LabelRet, EditRETENCION};
    // The discount's caption has no member here, so it is recognised as the label whose buddy is
    // the discount edit.
    for (QLabel *l : TabSheet1->findChildren<QLabel *>())
        if (l->buddy() == EditDESCUENTO)
            conContenido_.append(l);
    for (std::size_t g = 0; g < 3; ++g) {
        conContenido_ << LabelBI[g] << LabelPI[g] << LabelPR[g];
        sinContenido_ << EditBASEi[g] << EditIVAi[g] << EditREi[g];
    }
    sinContenido_ << EditRETENIDO << calculadoras;
    for (QWidget *w : std::as_const(sinContenido_))
        w->hide();

    // Each typed figure recomputes the totals as it is typed and once it is written.
    for (db::DBEdit *e : {EditBASEi[0], EditBASEi[1], EditBASEi[2], EditIVAi[0], EditIVAi[1],
                          EditIVAi[2], EditREi[0], EditREi[1], EditREi[2], EditRETENIDO})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!Bloqueado())
                CalculaSinCont();
        });
    for (const char *c :
         {"BASE1", "BASE2", "BASE3", "IVA1", "IVA2", "IVA3", "RE1", "RE2", "RE3", "RETENIDO"})
        Tabla.setFieldOnChange(QString::fromLatin1(c), [this](db::Field &) {
            if (!Bloqueado())
                CalculaSinCont();
        });
    // Amounts keep the currency's decimals: the header, the total and the instalments agree.
    for (const char *c : {"BASE1", "BASE2", "BASE3", "RETENIDO"})
        Tabla.setFieldOnSetText(QString::fromLatin1(c), [this](db::Field &f, const QString &t) {
            // Emptied text clears the field instead of storing a zero.
            if (t.trimmed().isEmpty())
                f.clear();
            else
                f.setAsFloat(RedondearImporte(BarraDeEstado1->MonedaActual(), TextoAReal(t)));
        });
    // Comes last, when the controls made and named above exist.
    BuscarControlesOpcionales();
}

TEntradaSinContenido TEdGas::Tecleado() const
{
    // The edit being typed in holds what its field does not have yet.
    auto valor = [](const db::DBEdit *e) { return TextoAReal(e->text()); };
    TEntradaSinContenido e;
    for (std::size_t g = 0; g < 3; ++g) {
        e.Base[g] = valor(EditBASEi[g]);
        e.IVA[g] = valor(EditIVAi[g]);
        e.RE[g] = valor(EditREi[g]);
    }
    e.Retenido = valor(EditRETENIDO);
    return e;
}

// The withholding controls are set after the loops because LabelRet and EditRETENCION are also in
// conContenido_, and the loop would show them with the withholding unticked. Their caption
// LabelRetStr appears without contents too, beside the typed amount.
void TEdGas::Distribuir()
{
    const bool sin = CheckSINCON->isChecked();
    for (QWidget *w : std::as_const(conContenido_))
        w->setVisible(!sin);
    for (QWidget *w : std::as_const(sinContenido_))
        w->setVisible(sin);
    LabelRetStr->setVisible(sin || EditRETIENE->isChecked());
    LabelRet->setVisible(!sin && EditRETIENE->isChecked());
    EditRETENCION->setVisible(!sin && EditRETIENE->isChecked());
}

void TEdGas::EditSINCONClick()
{
    Distribuir();
    // The two paths are separate because CalculaSinCont returns at once when the expense has
    // contents.
    if (CheckSINCON->isChecked())
        CalculaSinCont();
    else
        Calcula();
}

void TEdGas::Calcula()
{
    Distribuir();
    TVEditorGP::Calcula();
}

void TEdGas::CalculaSinCont()
{
    // The change events of the header fields call this for an expense with lines as well; its
    // totals must not be replaced by the typed figures.
    if (!SinContenido())
        return;
    Distribuir();
    // The guard holds until the method returns, by an exception too, so showing the results does
    // not set off another calculation.
    const Suspension suspension(this);
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    const TTotalesSinContenido t = CalcularSinContenido(Tecleado(), moneda);
    for (std::size_t g = 0; g < 3; ++g) {
        LabelIVA[g]->setText(t.IVA[g]);
        LabelRE[g]->setText(t.RE[g]);
    }
    LabelTotal->setText(t.TextoTotal);
    NuevoTotal(t.Total);
}
