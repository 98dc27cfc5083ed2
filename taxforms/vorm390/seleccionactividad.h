// Unit SeleccionActividad: the activity chooser of form 390 ("Selección de actividad").
//
// The user classifies an activity with seven radio buttons; for the activities subject to the
// business-activity tax the dialog lists the epigraphs of the agency's "epigrafe.tab" (section
// digit, four characters of epigraph, description; read as Windows-1252) in the chosen range.
// "&Aceptar" writes the description, the key and the epigraph into the calling row's boxes,
// "Salir" changes nothing. The dialog is kept between rows, so it shows itself as it was left.
// The list handling is plain code (the Epigrafes functions) that the dialog shows.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QRadioButton;

// The lines of the file with " - " inserted after their fifth character; false with *error (the
// file named with its folder) when it cannot be read.
bool CargarEpigrafes(const QString &fichero, QStringList *lineas, QString *error);
// The items of the lines whose code (first five characters, a blank fifth read as "0") lies
// between bajo and alto as texts: each line from its second character on.
QStringList EpigrafesEntre(const QStringList &lineas, const QString &bajo, const QString &alto);
// The eighteen groups of business activities, each ending in its range "(0000 a 0999)".
const QStringList &GruposActividad();
// The codes of a group: "1" + the first and "1" + the last of its range.
std::pair<QString, QString> RangoDeGrupo(const QString &grupo);

struct TActividadElegida {
    QString Descripcion, Clave, Epigrafe;
};
// The result of "&Aceptar" for the checked radio (1 to 7), the selected epigraph item and the
// free text; false when an epigraph is needed and none is selected.
bool ResultadoActividad(int radio, const QString &item, const QString &libre, TActividadElegida *r);

class TVSelAct : public QDialog {
    Q_OBJECT
public:
    // Reads the epigraph file; Cargado() tells whether it could.
    TVSelAct(const QString &fichero, QWidget *parent = nullptr);
    bool Cargado() const { return cargado_; }
    QString ErrorCarga() const { return error_; }

    // Shows the dialog; on "&Aceptar" writes the three boxes and returns true.
    bool Elegir(QLineEdit *descripcion, QLineEdit *clave, QLineEdit *epigrafe);
    // The result the dialog would give now (for "&Aceptar"); false when refused.
    bool Resultado(TActividadElegida *r) const;
    int Radio() const;

    QRadioButton *RadioButton[8] = {}; // 1 to 7
    QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
    QLineEdit *Edit1 = nullptr;

    void done(int r) override;

private:
    void LlenarEpigrafes(const QString &bajo, const QString &alto);
    void ListBox1Click();
    void RadioClick(int radio);

    QStringList lineas_;
    bool cargado_ = false;
    QString error_;
};
