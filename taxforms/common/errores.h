// Unit Errores: the viewer of the error report that the agency's module writes.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TVErrores : public QDialog {
    Q_OBJECT
public:
    explicit TVErrores(QWidget *parent = nullptr);
    // Loads the report (read as Windows-1252 unless it is UTF-8) and shows it modally.
    void MostrarErrores(const QString &fichero);
    QPlainTextEdit *Memo1 = nullptr;
};
