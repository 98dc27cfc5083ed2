// Unit VEstCon: TVEstCon, "Consumidores de un artículo", from the main menu's "Consumidores de un
// a&rtículo...".
//
// While the user types the article or the dates the answer is computed again on screen, a step
// at a time from the event loop (TPasos): each turn runs the steps that fit in a few milliseconds,
// so typing, clicks and a change of the inputs go on meanwhile; a change only moves Paso back to
// the start, so the one running computation restarts with the new inputs. "Agili&zar" runs the
// rest in a row. "An&terior" and "Sig&uiente" step to the neighbouring article in code order (the
// article field keeps what was typed, and the listing always lists that one). A computation is
// complete only once its last step records the article and period it computed; a repeated request
// for the same ones does nothing. The listing gathers its rows in a work table (TTablaTrabajo)
// that lives only inside Listar. The figures are those of listings/lcon.h. GUI thread only.
#pragma once

#include "listings/dialogolistado.h"
#include "listings/lcon.h"

#include <QDate>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class TEditBase;
class TPasos;
class TRBase;

class TVEstCon : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVEstCon(QWidget *parent = nullptr);
    ~TVEstCon() override;

    std::unique_ptr<TListado> CrearListado() override;
    // Stops any running computation, fills the work table with the article of the article field
    // and runs the listing; "No hay consumidores que cumplan esos requisitos." when it is empty.
    // The work table is deleted on every way out.
    void Listar(bool publicar, bool segundo) override;

    // The inputs changed: output and navigation follow their validity; valid, the computation
    // (re)starts, else a running one ends.
    void Valida();
    // Starts the computation (atender: yielding to the event loop between turns) unless one runs.
    void Calcular(bool atender);
    void BtnAgilizarClick();
    void BtnSiguienteClick();
    void BtnAnteriorClick();

    quint8 Paso = 0;
    QString CodigoActual, UltimoCodigo;
    QDate FechaInicial, FechaFinal, UltimaFechaInicial, UltimaFechaFinal;
    bool Calculando = false;
    bool AtenderMensajes = true;
    double Unidades = 0;

    TEditBase *Edit1; // "&Artículo:"
    TRBase *RBase1;
    QLabel *LabelArticulo;
    QLineEdit *Edit2, *Edit3; // "Fecha i&nicial:", "Fecha &final:"
    QLabel *LabelCodigo, *LabelDescripcion, *LabelUnidades;
    QTableView *StringGrid1;
    TModeloConsumidores *Modelo;
    QPushButton *BtnAgilizar, *BtnAnterior, *BtnSiguiente;

protected:
    bool Completo() const override;
    void AlMostrar() override;

private:
    bool Turno();
    void UnPaso();
    void Edit1Change();
    void CerrarTablas();
    bool Fechas(QDate &inicial, QDate &final) const;
    void Rojo(QLabel *etiqueta, bool rojo);

    TPasos *pasos_;
    TConsumidores consumidores_;
    std::unique_ptr<TLineasConsumo> lineas_;
    std::unique_ptr<db::Table> articulos_;
    db::Table *trabajo_ = nullptr; // while Listar runs
};

// Registers "EstCon1" with the main menu.
void RegistrarConsumidores();
