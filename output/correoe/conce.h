// Unit ConCE: TVConCE, "Configuración de los correos-e con documentos anexos", the station's
// subject, body and send policies of each kind of document that can be e-mailed
// (output/confdorizev.h).
//
// The window takes a copy of the settings and gives the edited copy back on "Ac&eptar"; Cancelar
// leaves the settings as they were, policies included. A body is edited in a rich-text editor
// (font, size, bold, italic, underline, colour) and written as RTF only when it was edited: a body
// left alone keeps the exact bytes of its file. GUI thread only.
#pragma once

#include "core/dialogo1.h"
#include "output/confdorizev.h"

#include <QByteArray>

#include <array>

class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QTabBar;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QToolButton;

// The body's RTF put into a rich-text document (readRtf's paragraphs and runs); a text that is not
// RTF gives its lines.
void CargarCuerpoRtf(QTextDocument &documento, const QByteArray &rtf);
// The rich-text document written as RTF (text::writeRtf).
QByteArray CuerpoRtf(const QTextDocument &documento);

class TVConCE : public TVDialogo1 {
    Q_OBJECT
public:
    TVConCE(QWidget *parent, const TConfDorizev &conf);

    // The settings as edited: the current tab's subject, body and policies stored first.
    TConfDorizev Configuracion();

    QTabBar *TabControl1; // "Facturas", "Albaranes", "Presupuestos", "Pedidos"
    QLineEdit *EditAsunto;
    QLabel *LabelEjemplo; // the subject with "%1" = "1234" and "%2" = the company's name
    QFontComboBox *ComboFuente;
    QComboBox *ComboTamano;
    QToolButton *BtnNegrita, *BtnCursiva, *BtnSubrayado, *BtnColor;
    QTextEdit *RichEdit1;
    QComboBox *ComboEditar, *ComboReimprimir, *ComboFacturar, *ComboAbonar;
    QLabel *LabelFacturar, *LabelAbonar;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Mostrar(int tipo);
    void Guardar();
    void SeguirSeleccion(const QTextCharFormat &formato);
    void AplicarFormato(const QTextCharFormat &formato);
    void AplicarTamano();
    void ElegirColor();
    void Ejemplo();

    TConfDorizev conf_;
    int tipo_ = -1;
    QString tamanoAlEntrar_;
};

// Shows TVConCE over the settings in memory (read first); on "Ac&eptar" they take its result and
// reach the disk at the next GuardarConfDorizev.
QDialog *CrearConCE(QWidget *propietario);
