// Unit LabelHTML: the label that draws the program's marked-up texts, and the message box built
// on it.
//
// TLabelHTML shows its caption in the mark-up of core/marcashtml.h: bold, italic, underline,
// small text, colours, line breaks, tabs, symbols and links. Links are underlined in the link
// colour; a click on one emits enlace(n, text) with n counted from 1 in the order of the text, a
// click elsewhere emits clicked(); the cursor is a pointing hand over a link. A disabled label is
// drawn etched, without colours, and its links do nothing.
//
// Sizing: with word wrap the label breaks lines at its width (hasHeightForWidth) and its size
// hint wraps at AnchoAjuste; with AutoSize the label asks for exactly the size of its text (a
// fixed size policy, and adjustSize() when no layout places it), the widest line and all its
// lines. The lines all have the height of "Mj" in the label's font.
//
// MensajeHTML shows a message box whose text is a TLabelHTML; like every box of the program it
// goes through the message seam of core/mensajes.h (MostrarPeticion), so a test answers it as it
// answers the others. Everything runs on the GUI thread.
#pragma once

#include "core/marcashtml.h"
#include "core/mensajes.h"

#include <QColor>
#include <QDialog>
#include <QRegion>
#include <QWidget>

#include <memory>

class TLabelHTML : public QWidget {
    Q_OBJECT
public:
    explicit TLabelHTML(QWidget *parent = nullptr);
    explicit TLabelHTML(const QString &caption, QWidget *parent = nullptr);

    const QString &Caption() const { return caption_; }
    void setCaption(const QString &caption);
    // The colour of links; blue by default.
    const QColor &LinkColor() const { return linkColor_; }
    void setLinkColor(const QColor &color);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    // The width at which a word-wrapping label breaks its lines when it works out its size hint;
    // 0: its current width.
    int AnchoAjuste() const { return anchoAjuste_; }
    void setAnchoAjuste(int ancho);

    // The links of the layout at the label's current size, and the one last under the mouse.
    int NumeroEnlaces() const;
    QRegion RegionEnlace(int indice) const; // indice from 0
    QString TextoEnlace(int indice) const;
    int EnlaceActivo() const { return enlaceActivo_; } // -1: none
    // The layout at the label's current size (pieces as drawn, for tests and for printing).
    const DisposicionHTML &Disposicion() const;

    // The layout of a text in a font, measuring with that font (no window needed).
    static DisposicionHTML Disponer(const QString &texto, const QFont &fuente, const QRect &rect,
                                    const OpcionesHTML &opciones);
    // The font symbols are drawn in, at the size and style of the given font.
    static QFont FuenteSimbolos(const QFont &fuente);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wordWrap_; }
    int heightForWidth(int ancho) const override;

signals:
    // A link was clicked: its number (from 1) and its text as written.
    void enlace(int numero, const QString &texto);
    // A click that was not on a link (or on a link with nobody listening to enlace).
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Cambiado();
    QSize Medir(int ancho) const;
    void ActualizarEnlaceActivo(const QPoint &punto);

    QString caption_;
    QColor linkColor_ = Qt::blue;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    int anchoAjuste_ = 0;
    int enlaceActivo_ = -1;
    bool pulsado_ = false;
    mutable bool disposicionValida_ = false;
    mutable DisposicionHTML disposicion_;
};

// ---- Message box ----

// The box of a marked-up text: the request as MostrarPeticion receives it (marcado set), with the
// message boxes' buttons in their standard order, "Aceptar" (else "Sí") the default button and "Cancelar"
// (else "No", else "Aceptar") the Escape answer.
PeticionMensaje PeticionHTML(const QString &texto, TMsgDlgType tipo,
                             const QList<TMsgDlgBtn> &botones, const QString &fuente);

// Shows a box with the marked-up text, of the kind's icon and caption and with the buttons; the
// text is drawn in the font `fuente` when it is installed, otherwise "Arial", wrapping at half
// the screen's width. Sounds the beep unless the kind is mtCustom. Returns the modal result of
// the button pressed, or minus n when the user clicks the n-th link of the text.
int MensajeHTML(const QString &texto, TMsgDlgType tipo, const QList<TMsgDlgBtn> &botones,
                const QString &fuente = QStringLiteral("MS Sans Serif"));
// The same after formatting the template with the arguments (text::format).
int MensajeHTMLFmt(const QString &plantilla, const QVariantList &argumentos, TMsgDlgType tipo,
                   const QList<TMsgDlgBtn> &botones,
                   const QString &fuente = QStringLiteral("MS Sans Serif"));

// Builds, without showing it, the box of a marked-up request: its label is the child "LH"; a
// button ends it with its modal result, a link with minus its number, Escape with the request's
// Escape answer. REQUIRES: a QApplication exists.
std::unique_ptr<QDialog> CrearDialogoHTML(const PeticionMensaje &peticion);
