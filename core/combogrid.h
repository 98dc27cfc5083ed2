// Unit ComboGrid: TComboGrid, the string grid whose size, colour, batch and expiry cells are chosen
// from a drop-down list, and that reads batch codes from a bar-code reader.
//
// Columns of kinds 21 (size), 22 (colour), 25 (batch) and 26 (expiry) edit with TInplaceCombo, a
// drop-down list that the window fills through OnInitList each time it opens; every other kind
// edits as plain text (THintStringGrid, core/hintstringgrid.h). A colour entry is the colour's
// name followed by its 7-character code and is drawn with its swatch (core/muestrascolor.h).
//
// The list opens as soon as a cell's editor opens. While it is open: Up and Down move, a letter
// goes to the next entry beginning with it, Enter takes the entry, Escape and Tab close it
// without taking one; the editor then closes, storing the entry taken in the cell (textoEditado).
//
// Reader input: in an open batch list, the characters typed are also gathered (in upper case),
// and the control character that ends them (Enter or Tab included) ends the burst
// (LeerCodigoLector). A burst typed faster than TiempoPorCaracterLector (core/opcionesdm.h) per
// character is a scanned code: LeerLoteCaducidad (core/tallasycolores.h) reads the batch and
// expiry from it and, when the list holds that entry, the cell takes it. The time of each
// character is the time of its key event. The grid types nothing for Ctrl+Backspace (character
// 127). Everything runs on the GUI thread.
#pragma once

#include "core/hintstringgrid.h"
#include "core/tallasycolores.h"

#include <QComboBox>

#include <functional>

class TComboGrid;

// A drop-down list of colours: each entry is a colour's name followed by its 7-character code, and
// is shown (in the list and closed) as the colour's swatch and its name.
class TComboColor : public QComboBox {
    Q_OBJECT
public:
    explicit TComboColor(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The drop-down editor of a cell: its own text is the cell's until an entry is taken.
class TInplaceCombo : public QComboBox {
    Q_OBJECT
public:
    TInplaceCombo(TComboGrid *rejilla, int col, int row, int tipo, QWidget *parent);

    const QString &Texto() const { return texto_; }
    void setTexto(const QString &texto);
    int Tipo() const { return tipo_; }
    bool ListaAbierta() const { return abierta_; }
    // The entries of the list as last filled.
    QStringList Entradas() const;
    // The list was closed by the reader taking an entry: the editor stores nothing more.
    void MarcarCerradoPorLector() { cerradoPorLector_ = true; }

    // A key while the list is closed: Escape and Tab are the grid's; a character is not typed; a
    // control character ends a reader burst, and Enter then ends the editing unless the reader
    // took an entry; other keys (F4, Alt+Down, arrows) are the list's.
    void TeclaListaCerrada(QKeyEvent *tecla);
    // Fills the list through OnInitList, marks the cell's text in it and opens it.
    void showPopup() override;
    void hidePopup() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // After the list closed (with an entry taken or not): a waiting Enter or Tab ends a reader
    // burst; then the grid leaves editing, storing the editor's text unless the reader did.
    void AlCerrarLista(bool teclaEsperando);

    TComboGrid *rejilla_;
    int col_;
    int row_;
    int tipo_;
    QString texto_;
    bool abierta_ = false;
    bool abrirAlMostrar_ = true;
    bool cerrandoConTecla_ = false;
    bool cerradoPorLector_ = false;
};

class TComboGrid : public THintStringGrid, public TRejillaLotes {
    Q_OBJECT
public:
    explicit TComboGrid(QWidget *parent = nullptr);

    // Fills the list of a cell (column and row in grid numbers) when it opens.
    using TInitListEvent = std::function<void(int col, int row, QStringList &lista)>;
    void setOnInitList(TInitListEvent evento) { onInitList_ = std::move(evento); }
    QStringList ListaDe(int col, int row) const;

    // True for the kinds that edit with the drop-down list.
    static bool EsTipoLista(int tipo)
    {
        return tipo == 21 || tipo == 22 || tipo == 25 || tipo == 26;
    }

    // ---- Reader input ----
    // A character typed into an open batch list at the moment of its key event (milliseconds).
    void AnotarCaracter(QChar c, quint64 instante);
    // The moment of the last key seen by a list editor.
    void AnotarInstante(quint64 instante) { ultimo_ = instante; }
    // Ends a burst: false when none was gathered; for a burst typed at a reader's speed while a
    // list editor is open, whether LeerLoteCaducidad found its entry; true otherwise (a slow burst
    // is discarded). The gathered characters are dropped in every case.
    bool LeerCodigoLector();
    const QString &BufferLector() const { return buffer_; }

    // The list editor open now, if any.
    TInplaceCombo *EditorLista() const;
    // TRejillaLotes: when the open list holds the entry, the editor closes and the current cell
    // takes it (textoEditado).
    bool ElegirEntradaLista(const QString &entrada) override;
    // The list editor leaves editing, storing its text in its cell.
    void TerminarEdicion(TInplaceCombo *editor);

protected:
    QWidget *CrearEditor(QWidget *padre, int col, int row) override;
    void PonerEnEditor(QWidget *editor, const QString &texto) override;
    QString LeerDeEditor(QWidget *editor) const override;
    bool TeclaEditor(QWidget *editor, QKeyEvent *tecla) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TInitListEvent onInitList_;
    QString buffer_;
    quint64 inicio_ = 0;
    quint64 ultimo_ = 0;
};

// True for the key of character 127 (Ctrl+Backspace), which the grid and its editors ignore.
bool EsTeclaSuprimirPalabra(const QKeyEvent *tecla);
