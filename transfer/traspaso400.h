// Unit Traspaso400: the transfer of a Windows installation of generation 4.00.
//
// Laid out as 3.00 (companies table in the installation folder, one folder per company), with
// tables closer to the current ones: articles, customers and documents already carry EURO, and
// expenses and orders their pending amounts and instalments. Besides the tables, the company's
// document formats are copied with a few field codes renamed, its lists move from the old program
// INI into Empresa.ini, and after a run without problems the old program settings go into this
// user's program INI.
//
// The old "Formatos.ini" names each format by a Windows path of the old machine
// ("C:\QN400\00001\Factura.fmt"): the file is looked for below the old installation's folder by
// the path's last components, in any letter case. The keys of this user's formatos.ini name the
// company's final folder and are written once the company has taken its place.
#pragma once

#include "transfer/traspaso300.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace text {
class IniFile;
}

// The file below raiz that the old path names by its last components (the longest tail that
// exists, any letter case, ".." never followed); empty when none does.
QString BuscarRutaAntigua(const QString &raiz, const QString &rutaAntigua);

// The text of a format file with the listed "Campo=" lines of the mode renamed (1: documents,
// 2: receipts), compared whole and without regard to case; every other byte, the encoding and the
// line ends stay as they were.
QByteArray RenombrarCampos(const QByteArray &texto, int modo);

class TTraspasador400 : public TTraspasador300 {
public:
    explicit TTraspasador400(TAsistenteTraspaso &asistente);

    // The program settings of the old program INI into this user's program INI: once, after a
    // run in which no company had problems.
    void FinalizarTraspaso() override;

protected:
    void VivoverozFicheros() override;
    void EmpresaEnSuSitio() override;

    void VivoverozBienes(int digito) override;
    void VivoverozContenido(int digito) override;
    void VivoverozArticulos() override;
    void VivoverozClientes() override;
    void VivoverozProveedores() override;
    void VivoverozPlazos(int digito) override;
    void VivoverozIngresos(int digito) override;
    void VivoverozAlbaranes(int digito) override;
    void VivoverozPresupuestos(int digito) override;
    void VivoverozMostrador(int digito) override;
    void VivoverozGastos(int digito) override;
    void VivoverozPedidos(int digito) override;
    void VivoverozBanco(const QString &nombre) override;

    // One format file of the old company into the scratch folder; its key is kept for
    // EmpresaEnSuSitio. Nothing when the old file is not found.
    void VivoverozFormato(const QString &nombre, const QString &nuevoNombre, int modo);
    // One list of the old program INI into the company's Empresa.ini.
    void VivoverozLista(const QString &clave);
    // One key and one whole section of the old program INI into this user's program INI.
    void VivoverozClaveIni(const QString &clave, const QString &nuevaClave);
    void VivoverozSeccionIni(const QString &seccion);

private:
    void Gastos(int digito, bool pedidos);
    QString IniOrigen(const QString &nombre) const;

    struct TFormatoCopiado {
        QString clave; // the document's name in formatos.ini
        QString fichero; // the file name in the company folder
        QString origen; // the old file
    };
    QList<TFormatoCopiado> formatos_;
    int contador_ = 0;
    text::IniFile *origenIni_ = nullptr;
    text::IniFile *destinoIni_ = nullptr;
};
