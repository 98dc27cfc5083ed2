#include "output/imprtexto.h"

#include "core/errores.h"
#include "core/puertos.h"
#include "core/reloj.h"
#include "platform/db/table.h"
#include "platform/text/codepage.h"

#include <QCoreApplication>

#include <cmath>
#include <optional>

namespace {

constexpr int kLongitudValor = 255;

int Redondear(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// One line of a band being composed: its bytes and the column where its text ends, when known.
struct TLineaBloque {
    QByteArray texto;
    std::optional<int> fin = 0;
};
using TBloque = QList<TLineaBloque>;

TBloque BloqueNuevo(int lineas) { return TBloque(std::max(0, lineas)); }

// The walk over the lines of one copy: the line callback or the data set.
class TLineas {
public:
    explicit TLineas(db::Table *datos) : datos_(datos) {}

    // Asks for the first line (request 0); false when there is none.
    bool Primera()
    {
        TQREventos &ev = QREventos();
        ev.Iniciado = false;
        ev.UltimoAlcanzado = false;
        return Pedir(0);
    }
    bool Siguiente() { return Pedir(1); }

private:
    bool Pedir(int peticion)
    {
        TQREventos &ev = QREventos();
        bool hay = true;
        if (ev.ValorLinea) {
            QString nada;
            bool sinMas = true;
            ev.ValorLinea(nullptr, peticion, kLongitudValor, nada, QString(), sinMas);
            hay = !sinMas;
        } else if (datos_ && datos_->isOpen()) {
            if (peticion == 0)
                datos_->first();
            else
                datos_->next();
            hay = !datos_->eof();
        } else {
            // Neither callback nor data: the detail prints once.
            hay = peticion == 0;
        }
        ev.Iniciado = true;
        ev.UltimoAlcanzado = !hay;
        return hay;
    }
    db::Table *datos_;
};

class TImpresoraTexto {
public:
    TImpresoraTexto(TInformeFormato &informe, TEstadoFormato &estado, db::Table *datos)
            : inf_(informe), r_(informe.Informe), estado_(estado), lineas_(datos)
    {
        contexto_.report = &r_;
    }

    int Imprimir(int copias);

private:
    bool Cancelado() const { return PuertoCancelado(); }
    void Enviar(const QByteArray &bytes)
    {
        if (!Cancelado())
            EscribirPuerto(bytes);
    }
    void EnviarVacias(int n)
    {
        for (int i = 0; i < n && !Cancelado(); ++i)
            Enviar("\r\n");
    }
    void EnviarBloque(const TBloque &bloque)
    {
        for (const TLineaBloque &l : bloque) {
            if (Cancelado())
                return;
            QCoreApplication::processEvents();
            Enviar(l.texto + "\r\n");
        }
    }
    void LlenarCampos();
    void ComponerBanda(report::Band &banda, TBloque &bloque, int desplazamiento, bool detalle);
    void ComponerObjeto(TQRLabel &objeto, TBloque &bloque, int desplazamiento, bool detalle);
    QString TextoDe(TQRLabel &objeto, int anchoCaracteres, bool &ajustado, QStringList &lineas);

    TInformeFormato &inf_;
    report::Report &r_;
    TEstadoFormato &estado_;
    TLineas lineas_;
    report::PrintContext contexto_;
};

void TImpresoraTexto::LlenarCampos()
{
    TQREventos &ev = QREventos();
    if (!ev.ValorCampo)
        return;
    for (TCampoFormato *c : inf_.Campos) {
        QString valor;
        ev.ValorCampo(c->Campo, valor, kLongitudValor);
        c->FijarTexto(valor.left(kLongitudValor));
    }
}

QString TImpresoraTexto::TextoDe(TQRLabel &objeto, int anchoCaracteres, bool &ajustado,
                                 QStringList &lineas)
{
    ajustado = false;
    if (auto *s = dynamic_cast<TQRSysDataR *>(&objeto)) {
        const QDateTime ahora = r_.now.isValid() ? r_.now : Ahora();
        switch (s->Data) {
        case 0:
            return ahora.time().toString(QStringLiteral("HH:mm:ss"));
        case 1:
            return ahora.date().toString(QStringLiteral("dd/MM/yyyy"));
        case 3:
            return QString::number(contexto_.pageNumber);
        case 4:
            return r_.title;
        default:
            return s->Caption;
        }
    }
    if (auto *d = dynamic_cast<TQRDBCampo *>(&objeto)) {
        TQREventos &ev = QREventos();
        if (!ev.ValorLinea) {
            // The data set's current record, when there is one.
            d->beforePrint(contexto_);
            return d->Texto();
        }
        QString valor;
        bool ignorado = false;
        if (d->Campo == QLatin1String("CONCEPTO")) {
            // The callback wraps the description itself (long paragraphs carried on).
            TAjusteTexto ajuste(anchoCaracteres);
            ev.ValorLinea(&ajuste, 2, kLongitudValor, valor, d->Campo, ignorado);
            if (ajuste.Fijado) {
                ajustado = true;
                lineas = ajuste.Lineas;
                return lineas.join(QLatin1Char('\n'));
            }
        } else {
            ev.ValorLinea(d, 2, kLongitudValor, valor, d->Campo, ignorado);
        }
        d->FijarTexto(valor.left(kLongitudValor));
        return d->Texto();
    }
    if (auto *c = dynamic_cast<TCampoFormato *>(&objeto))
        return c->Texto();
    return objeto.Caption;
}

void TImpresoraTexto::ComponerObjeto(TQRLabel &objeto, TBloque &bloque, int desplazamiento,
                                     bool detalle)
{
    const double factor = objeto.Tag == 1 ? 0.5 : objeto.Tag == 2 ? 1.667 : 1.0;
    const QRectF &g = objeto.geometry;
    const int anchoObjeto = Redondear(Redondear(g.width()) * factor);
    bool ajustado = false;
    QStringList lineas;
    const QString texto = TextoDe(objeto, anchoObjeto, ajustado, lineas);
    if (!ajustado) {
        QString t = texto;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lineas = t.split(QLatin1Char('\n'));
        if (objeto.AutoStretch)
            lineas = AjustarTexto(t, std::max(1, anchoObjeto));
    }
    int ancho = anchoObjeto;
    int columna = Redondear(g.left());
    if (objeto.AutoSize) {
        ancho = 0;
        for (const QString &l : lineas)
            ancho = std::max(ancho, int(l.size()));
        if (objeto.Alineacion == 1)
            columna = Redondear(g.right() - ancho / factor);
    }
    const bool estira = objeto.AutoStretch;
    const int maximo =
        estira ? int(lineas.size()) : std::min(int(lineas.size()), Redondear(g.height()));
    const int arriba = Redondear(g.top());
    const bool negrita = objeto.Font.bold();
    for (int i = 0; i < maximo; ++i) {
        const int n = arriba + i;
        if (n < 0)
            continue;
        if (n >= bloque.size()) {
            if (!detalle)
                break;
            while (bloque.size() <= n)
                bloque.append(TLineaBloque{});
        }
        TLineaBloque &linea = bloque[n];
        const int col = desplazamiento + columna;
        if (!linea.fin || *linea.fin > col) {
            if (!linea.texto.isEmpty())
                linea.texto += '\r' + QByteArray(col, ' ');
            else
                linea.texto = QByteArray(col, ' ');
        } else if (*linea.fin < col) {
            linea.texto += QByteArray(col - *linea.fin, ' ');
        }
        QByteArray pieza = text::fromUnicode(lineas[i], text::CodePage::Cp850);
        const int largo = int(pieza.size());
        switch (objeto.Alineacion) {
        case 1:
            pieza = largo > ancho ? pieza.right(ancho) : QByteArray(ancho - largo, ' ') + pieza;
            break;
        case 2:
            if (largo > ancho)
                pieza = pieza.mid((largo - ancho) / 2, ancho);
            else
                pieza = QByteArray((ancho - largo + 1) / 2, ' ') + pieza;
            break;
        default:
            pieza = pieza.left(ancho);
        }
        const int impresos = int(pieza.size());
        if (negrita)
            pieza = estado_.Comandos[1] + pieza + estado_.Comandos[2];
        if (objeto.Tag == 1) {
            pieza = estado_.Comandos[3] + pieza + estado_.Comandos[4];
            linea.fin.reset();
        } else if (objeto.Tag == 2) {
            pieza = estado_.Comandos[5] + pieza + estado_.Comandos[6];
            linea.fin.reset();
        } else {
            linea.fin = col + impresos;
        }
        linea.texto += pieza;
    }
}

void TImpresoraTexto::ComponerBanda(report::Band &banda, TBloque &bloque, int desplazamiento,
                                    bool detalle)
{
    for (const auto &c : banda.controls) {
        QCoreApplication::processEvents();
        if (Cancelado())
            return;
        if (auto *texto = dynamic_cast<TQRLabel *>(c.get()))
            ComponerObjeto(*texto, bloque, desplazamiento, detalle);
    }
}

int TImpresoraTexto::Imprimir(int copias)
{
    const int numCopias = copias == -1 ? 1 : copias;
    try {
        TPuertoAbierto puerto(estado_.Puerto, QStringLiteral("Imprimiendo"), true);
        int hechas = 0;
        for (int copia = 0; copia < numCopias && !Cancelado(); ++copia) {
            r_.skipPositions = 0;
            bool mas = lineas_.Primera();
            if (!mas)
                break;
            LlenarCampos();
            const bool ilimitado = estado_.Ilimitado;
            const int altoPagina =
                Redondear(r_.setup.paper.height()) - Redondear(r_.setup.margins.top());
            const int altoCabecera = r_.pageHeader ? Redondear(r_.pageHeader->height) : 0;
            const int altoPie = r_.pageFooter ? Redondear(r_.pageFooter->height) : 0;
            const int altoDetalle = std::max(1, Redondear(r_.detail->height));
            const int columnas = std::max(1, r_.setup.columns);
            const int izquierdo = Redondear(r_.setup.margins.left());
            const int anchoDetalle = Redondear(
                (r_.setup.paper.width() - r_.setup.margins.left() - r_.setup.margins.right()) /
                columnas);
            const int sitio = altoPagina - altoCabecera - altoPie;
            int saltar = 0;
            if (inf_.Formato.Etiquetas) {
                const int filas = std::max(0, sitio) / altoDetalle;
                if (columnas > 1 || filas > 1)
                    saltar = PreguntarPosicionEtiquetas(columnas, filas);
            }
            Enviar(estado_.Comandos[7]);
            contexto_.pageNumber = 1;
            std::optional<TBloque> pendiente; // a row that starts the next page
            do {
                EnviarVacias(Redondear(r_.setup.margins.top()));
                if (r_.pageHeader) {
                    TBloque cabecera = BloqueNuevo(altoCabecera);
                    ComponerBanda(*r_.pageHeader, cabecera, izquierdo, false);
                    EnviarBloque(cabecera);
                }
                int resto = altoPagina - altoCabecera;
                if (pendiente) {
                    EnviarBloque(*pendiente);
                    resto -= int(pendiente->size());
                    pendiente.reset();
                }
                while (mas && !Cancelado() && (ilimitado || resto - altoPie >= altoDetalle)) {
                    TBloque fila = BloqueNuevo(altoDetalle);
                    for (int col = 0; col < columnas && mas; ++col) {
                        if (saltar > 0) {
                            --saltar;
                            continue;
                        }
                        contexto_.detailNumber++;
                        ComponerBanda(*r_.detail, fila, col * anchoDetalle + izquierdo, true);
                        mas = lineas_.Siguiente();
                    }
                    // A row grown past the lines left above the footer goes to the next page,
                    // unless no page could hold it.
                    if (!ilimitado && int(fila.size()) > resto - altoPie &&
                        int(fila.size()) <= sitio) {
                        pendiente = std::move(fila);
                        break;
                    }
                    EnviarBloque(fila);
                    resto -= int(fila.size());
                }
                if (!ilimitado)
                    EnviarVacias(resto - altoPie);
                if (r_.pageFooter) {
                    const bool ultima = (!mas && !pendiente) || QREventos().UltimoAlcanzado;
                    const int clase = ultima && !pendiente ? 2 : contexto_.pageNumber == 1 ? 1 : 4;
                    TBloque pie = BloqueNuevo(altoPie);
                    if ((clase & r_.pageFooter->tag) == 0)
                        ComponerBanda(*r_.pageFooter, pie, izquierdo, false);
                    EnviarBloque(pie);
                }
                if (estado_.SaltoPagina)
                    Enviar(estado_.Comandos[0]);
                else
                    EnviarVacias(estado_.LineasBlanco);
                ++contexto_.pageNumber;
            } while ((mas || pendiente) && !Cancelado());
            ++hechas;
        }
        return hechas;
    } catch (const EQuantoria &) {
        MostrarFallo();
        return 0;
    }
}

} // namespace

void TAjusteTexto::FijarTexto(const QString &texto)
{
    Caption = texto;
    Lineas = AjustarTexto(texto, AnchoCaracteres);
    Fijado = true;
}

QStringList AjustarTexto(const QString &texto, int ancho)
{
    ancho = std::max(1, ancho);
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList resultado;
    for (const QString &parrafo : t.split(QLatin1Char('\n'))) {
        if (parrafo.size() <= ancho) {
            resultado.append(parrafo);
            continue;
        }
        QString linea;
        for (QString palabra : parrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            while (palabra.size() > ancho) {
                if (!linea.isEmpty())
                    resultado.append(std::exchange(linea, QString()));
                resultado.append(palabra.left(ancho));
                palabra = palabra.mid(ancho);
            }
            if (palabra.isEmpty())
                continue;
            if (linea.isEmpty())
                linea = palabra;
            else if (linea.size() + 1 + palabra.size() <= ancho)
                linea += QLatin1Char(' ') + palabra;
            else
                resultado.append(std::exchange(linea, palabra));
        }
        if (!linea.isEmpty())
            resultado.append(linea);
    }
    return resultado;
}

int ImprimirTexto(TInformeFormato &informe, TEstadoFormato &estado, int copias, db::Table *datos)
{
    if (copias == 0) {
        // The port is opened and closed; nothing is printed.
        try {
            TPuertoAbierto puerto(estado.Puerto, QStringLiteral("Imprimiendo"), true);
        } catch (const EQuantoria &) {
            MostrarFallo();
        }
        return 0;
    }
    // The data set is left on the record it was on.
    std::optional<db::Bookmark> marca;
    if (datos && datos->isOpen())
        marca = datos->bookmark();
    const int hechas = TImpresoraTexto(informe, estado, datos).Imprimir(copias);
    if (marca && marca->isValid() && datos->isOpen()) {
        try {
            datos->gotoBookmark(*marca);
        } catch (const std::exception &) {
            // The record was deleted meanwhile: the cursor stays where the walk left it.
        }
    }
    return hechas;
}

void InstalarImpresionTexto() { FijarImpresionTexto(ImprimirTexto); }
