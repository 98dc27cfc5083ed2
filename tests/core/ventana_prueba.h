// A browse window for the lookup tests: a modal picker over a master table of the company folder,
// registered for a file as the browse windows of the masters register themselves. Its search
// edit goes to the nearest record by the band's tag as the user types; Down moves to the next
// record; Enter chooses and Escape leaves, as in the program's browse windows.
#pragma once

#include "core/estado.h"
#include "core/ventanasfichero.h"

#include "platform/db/table.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

class TVentanaPrueba : public QDialog, public TVentanaElegir {
public:
    TVentanaPrueba(const QString &fichero, const QString &tagCodigo, const QString &tagNombre)
            : tags_{tagCodigo, tagNombre}
    {
        tabla.open(DirDatos, fichero, tagCodigo, db::Table::Access::ReadOnly);
        Edit = new QLineEdit(this);
        auto *l = new QVBoxLayout(this);
        l->addWidget(Edit);
        connect(Edit, &QLineEdit::textEdited, this, [this](const QString &t) {
            tabla.findNearest({t});
            if (tabla.eof())
                tabla.last();
        });
        Edit->installEventFilter(this);
    }

    bool ElegirRegistro(int edit, const QString &texto) override
    {
        bandas << edit;
        tabla.setIndexName(tags_[edit == 1 ? 0 : 1]);
        Edit->setText(texto);
        emit Edit->textEdited(texto);
        Edit->setFocus();
        return exec() == QDialog::Accepted;
    }
    void Relegar() override { ++relegada; }
    db::Table &TablaFichero() override { return tabla; }

    // Registers a window of this kind for the file: opened on the first need, kept afterwards.
    static std::shared_ptr<std::unique_ptr<TVentanaPrueba>>
    Registrar(TArchivo archivo, const QString &tagCodigo, const QString &tagNombre)
    {
        auto ventana = std::make_shared<std::unique_ptr<TVentanaPrueba>>();
        RegistrarVentanaFichero(archivo, {[=]() -> TVentanaElegir * {
                                              if (!*ventana)
                                                  *ventana = std::make_unique<TVentanaPrueba>(
                                                      FicheroArchivo(archivo), tagCodigo,
                                                      tagNombre);
                                              return ventana->get();
                                          },
                                          [=]() -> TVentanaElegir * { return ventana->get(); }});
        return ventana;
    }

    db::Table tabla;
    QLineEdit *Edit;
    QList<int> bandas;
    int relegada = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == Edit && e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Down) {
                tabla.next();
                return true;
            }
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                accept();
                return true;
            }
        }
        return QDialog::eventFilter(o, e);
    }

private:
    QString tags_[2];
};
