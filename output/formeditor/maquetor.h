// The format editor: the window in which the user designs a format file (output/formato.h).
//
// ConfiguraFormato opens it on a file with the caller's field catalogue and the positions of it
// that may be offered. The window shows the format's bands to scale (millimetres, or columns and
// lines in a text format) under rulers, with a snap grid, and the objects drawn by the report
// controls that print them (output/imprformctrls.h) with sample texts. Objects of the seven kinds
// are added, moved and resized with the mouse or the arrow keys, copied, deleted, and every
// change can be undone. The page, printer, text-mode, label and band settings and the selected
// object's keys are edited in the tabs beside the sheet.
//
// Saving writes the format through the model (GuardarFormatoFichero), so keys the editor does not
// know stay, and the file is replaced whole by a rename: a workstation printing meanwhile reads
// the old format or the new one, never half of one. A file another workstation changed since it
// was opened is overwritten only when the user says so.
#pragma once

#include "output/formato.h"
#include "output/imprform.h"
#include "platform/formeditor/formeditor.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <bitset>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class THojaFormato;

// Edits the format file `fichero` (when empty: `dirEmpresa`/`nombreBase` + ".fmt"). `flag` 0 for
// document formats, 1 for label and receipt formats; `campos` the caller's field catalogue, of
// which the positions set in `habilitados` are offered. A path that does not exist opens as an
// empty format of that kind; a file that is not a format, or not of that kind, is refused with
// its message and never written. True when the file was saved; `fichero` is then the path saved
// ("Guardar como" may change it).
bool ConfiguraFormato(QWidget *ventana, QString &fichero, const QString &dirEmpresa,
                      const QString &nombreBase, quint8 flag, const TCatalogo &campos,
                      const std::bitset<256> &habilitados);

// Makes the document printers (output/impresor.h) configure their formats in this editor and
// choose them with OpenFmtDialog. The program calls it once at start.
void InstalarEditorFormatos();

class TVMaquetor : public QDialog {
    Q_OBJECT
public:
    TVMaquetor(QWidget *parent, const QString &fichero, bool etiquetas, const QString &nombreBase,
               const TCatalogo &campos, const std::bitset<256> &habilitados);
    ~TVMaquetor() override;

    // Reads the file: false after the refusal's message (the window is then not to be shown).
    bool Abrir();

    const TFormato &Formato() const { return formato_; }
    QString Fichero() const { return fichero_; }
    bool Modificado() const { return modificado_; }
    bool Guardado() const { return guardado_; }

    // ---- What the toolbar, the mouse and the keys do ----
    // Adds an object of a kind at a point of a band (snapped to the grid) and selects it; fields
    // (kinds 2, 5, 6) take the code given or, when empty, the one the user picks. The index of
    // the new object, or −1 when it was refused (a field that may not go in that band, no field
    // to offer) or cancelled.
    int AnadirObjeto(int tipo, int banda, QPointF posicion, const QString &campo = QString());
    // Moves an object to a point of a band (snapped); false, after a message, when its field may
    // not go in that band.
    bool MoverObjeto(int indice, int banda, QPointF posicion);
    void RedimensionarObjeto(int indice, QSizeF tamano);
    void Seleccionar(int indice); // −1: none
    int Seleccionado() const { return seleccionado_; }
    void CopiarObjeto(); // the selected one, one grid step down and right
    void BorrarObjeto();
    bool Deshacer(); // false when there is nothing to undo
    // The catalogue positions that a field object of the kind may take in the band, in the
    // order offered (bar-code entries first for bar codes, totals first outside the detail).
    QList<int> CamposOfrecidos(int tipo, int banda) const;
    // The grid step in the format's units (1 mm, or one column and line).
    double Rejilla() const { return formato_.Texto ? 1.0 : 1.0; }

    bool Guardar();
    bool GuardarComo(const QString &ruta);

    THojaFormato *Hoja() const { return hoja_; }
    // The sample text an object shows in the editor.
    QString TextoMuestra(const TObjetoFormato &o) const;
    const TEntradaCatalogo *Entrada(const QString &codigo) const;
    int BandaDetalle() const { return formato_.BandaDetalle(); }
    int NumBandas() const { return formato_.Etiquetas ? 1 : 3; }

    // Closing: with unsaved changes, asks whether to save them ("Cancelar" stays open).
    void reject() override;

    // The editor's keys: arrows move the selected object by the grid (with Shift: resize it),
    // Delete deletes it, Ctrl+C copies it, Ctrl+Z undoes. False for any other key.
    bool Tecla(QKeyEvent *evento);

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    friend class THojaFormato;
    // A change of the format: the state before it goes on the undo list.
    void AntesDeCambiar();
    void Cambiado();
    // The tabs show the format and the selected object.
    void Refrescar();
    void CrearPestanas();
    bool CampoPermitido(const QString &codigo, int banda) const;
    QString ElegirCampo(int tipo, int banda);
    QByteArray Huella() const;

    QString fichero_;
    bool etiquetas_;
    QString nombreBase_;
    TCatalogo campos_;
    std::bitset<256> habilitados_;
    TFormato formato_;
    QList<TFormato> deshacer_;
    int seleccionado_ = -1;
    bool modificado_ = false;
    bool guardado_ = false;
    bool refrescando_ = false;
    QByteArray huella_; // the file's bytes when read or last saved (empty: no file)
    bool existia_ = false;

    THojaFormato *hoja_ = nullptr;
    QScrollArea *desplazamiento_ = nullptr;
    QTabWidget *pestanas_ = nullptr;
    QList<std::function<void()>> cargas_; // each puts a value of the format in its widget
    QWidget *pestanaObjeto_ = nullptr;
};

// The sheet: the bands to scale under rulers, with the grid, the objects and the selection.
class THojaFormato : public QWidget {
    Q_OBJECT
public:
    explicit THojaFormato(TVMaquetor *editor);
    // Pixels per unit across and down.
    double EscalaX() const;
    double EscalaY() const;
    // The band under a point of the widget and the point in the band's units; −1 when none.
    int BandaEn(QPoint punto, QPointF *enBanda = nullptr) const;
    // The rectangle of a band and of an object, in the widget's pixels.
    QRectF RectanguloBanda(int banda) const;
    QRectF RectanguloObjeto(int indice) const;
    // The kind added by the next click on a band (−1: none, clicks select).
    int Herramienta = -1;
    QSize sizeHint() const override;
    void Actualizar();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    double AnchoBanda() const;
    void PintarBanda(QPainter &p, int banda);
    TVMaquetor *editor_;
    enum { Nada, Moviendo, Redimensionando } arrastre_ = Nada;
    QPointF inicio_;
    QRectF original_;
    int bandaOriginal_ = 0;
};
