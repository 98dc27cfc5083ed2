// The gallery of the program's own controls: one window that shows every control of the dialogs
// with sample contents, and the dialogs themselves, so that a person can look at them. The
// program `galeria` shows it; a test writes screenshots of it.
#pragma once

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class QDialog;
class TBarraDeEstado;

namespace db {
class DataSource;
class Table;
} // namespace db

class TGaleria : public QWidget {
    Q_OBJECT
public:
    explicit TGaleria(QWidget *parent = nullptr);
    ~TGaleria() override;

    // The dialogs of the gallery, built and not shown: "mensaje", "aviso", "alerta", "dialogo1",
    // "dialogo3", "rejillas" (the data grid, string grid, combo grid, list box and drag edit),
    // "calendario", "calculadora", "rapidos" (date, number and lookup edits with their buttons).
    std::unique_ptr<QDialog> Dialogo(const QString &nombre);
    static QStringList Dialogos();

    TBarraDeEstado *Barra() const { return barra_; }

private:
    QTemporaryDir carpeta_;
    std::unique_ptr<QDialog> Rejillas();

    std::unique_ptr<db::Table> tabla_;
    db::DataSource *fuente_ = nullptr;
    std::unique_ptr<db::Table> articulos_; // the data grid's, made with its dialog
    db::DataSource *fuenteArticulos_ = nullptr;
    TBarraDeEstado *barra_ = nullptr;
};
