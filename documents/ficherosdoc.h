// Unit FicherosDoc: TVFicherosDoc, what the browse windows of the commercial documents share
// (sales documents, documents/vdocumentos.h; expenses, documents/gastos.h; orders to suppliers,
// documents/pedidos.h).
//
// Each is a document browse (TFicheros, frame/tipofichero.h) over the activity's header table of
// its kind in DirDatos, filtered by the kind's current series (UsarSeries), found by number and by
// party (NOMBREF; a grid row dropped on the band gives its party), driving its own editor made once
// with the window as its owner. Copiar puts the header and its lines on the clipboard; Pegar makes
// a new document of the current series from it (the series' next number), its lines in the
// editor's grid, and opens the editor on it: stored, it is a document like any other; cancelled,
// nothing is written. The search dialog also looks inside each document's lines and instalments.
// GUI thread only.
#pragma once

#include "frame/tipofichero.h"

#include <QString>

class QMenu;
class QToolButton;
class TVEditorFAPM;

class TVFicherosDoc : public TFicheros {
    Q_OBJECT
public:
    // Steps of the constructor for the kind `tipo` (0..5, core/opcionesdm.h): table, search bands
    // (the party's band titled `parte`), series. The descendant opens the table (AbrirTabla) once
    // it can define its columns.
    TVFicherosDoc(QWidget *propietario, int tipo, const QString &parte);

    const int Tipo;

    // "Conmutar facturado" on the current row (documents/facturado.h); the grid shows the stored
    // mark afterwards, also after a failure, which propagates.
    void ConmutarFacturado();
    // The header and its lines on the clipboard.
    void Copiar() override;
    // A new document of the current series from the clipboard's header and lines; with
    // `abrirEditor` the editor shown modally on it (otherwise left appended in the editor's
    // table, its lines in the grid).
    void Pegar(bool abrirEditor) override;

    // A row of this grid dragged onto the conversion button lands only while its document is not
    // invoiced and the conversions' "Facturar..." is installed (TServiciosDocumentos).
    bool AceptaFacturar(const QMimeData *datos);
    // A row dropped on the listing button: the kind's listing for its party (NOMBREF), when
    // the listing is installed.
    void ListarParte();

    // The current row's NUMERO and whether it is in euros (EURO).
    QString NumeroActual();
    bool EuroActual();

    // The main toolbar's button of that index (null without the main window).
    static QToolButton *BotonPrincipalDe(int indice);
    // The hints of buttons 1 and 5 while a document window is active: "Imprimir con \"F\"" and
    // "Configurar \"F\"" with the format file F, or "Imprimir" and "Configurar" without one.
    static void MostrarFormatoPrincipal(const QString &formato);
    // Button 5's drop-down while the window is active (null: none, and then the hints go back
    // to "Imprimir" and "Configurar" as on deactivation).
    static void MenuPrincipal(QMenu *menu);

protected:
    // The window's editor, owned by the window: assigned, with the search inside each
    // document's lines and instalments.
    void AsignarEditorDoc(TVEditorFAPM *editor);
    // FACTURADO "S/F" (a green dot on the documents not yet invoiced) as the first column.
    void ColumnaFacturado();
    // The bases, VAT and surcharge of the three groups, exemption, VAT included, discount,
    // withholding, withheld, pending and the operation's date, in that order.
    void ColumnasImpuestos();

private:
    TVEditorFAPM *editorDoc_ = nullptr;
};
