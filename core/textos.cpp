#include "core/textos.h"

#include "core/teclas.h"

#include <algorithm>

QString RellenarCeros(const QString &texto, int ancho)
{
    return texto.size() >= ancho ? texto : QString(ancho - texto.size(), u'0') + texto;
}

QString RellenarBlancos(const QString &texto, int ancho)
{
    return texto.size() >= ancho ? texto : texto + QString(ancho - texto.size(), u' ');
}

QString Blancos(int n) { return n > 0 ? QString(n, u' ') : QString(); }

QString AjustarAncho(const QString &texto, int ancho)
{
    if (ancho <= 0)
        return QString();
    return texto.size() >= ancho ? texto.left(ancho) : RellenarBlancos(texto, ancho);
}

QString CopiaIzquierda(const QString &texto, int n) { return n <= 0 ? QString() : texto.left(n); }

QString CopiaDerecha(const QString &texto, int n) { return n <= 0 ? QString() : texto.right(n); }

QString QuitarCaracter(const QString &texto, QChar caracter)
{
    QString s = texto;
    return s.remove(caracter);
}

QString QuitarBlancos(const QString &texto) { return QuitarCaracter(texto, u' '); }

QString QuitarPuntos(const QString &texto) { return QuitarCaracter(texto, u'.'); }

QString QuitarBlancosDerecha(const QString &texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto[n - 1] == u' ')
        --n;
    return texto.left(n);
}

QString FiltrarCaracteres(QStringView conjunto, const QString &texto)
{
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (conjunto.contains(c))
            s.append(c);
    return s;
}

bool EnBlanco(const QString &texto)
{
    for (const QChar c : texto)
        if (c != u' ')
            return false;
    return true;
}

bool SoloDigitos(const QString &texto)
{
    for (const QChar c : texto)
        if (!EsDigito(c))
            return false;
    return true;
}

bool SinDigitos(const QString &texto)
{
    for (const QChar c : texto)
        if (EsDigito(c))
            return false;
    return true;
}

QString PonerAcelerador(const QString &titulo, QChar letra)
{
    QString s = titulo;
    const qsizetype i = s.indexOf(letra);
    if (i >= 0)
        s.insert(i, u'&');
    return s;
}

QString QuitarAcelerador(const QString &titulo)
{
    QString s = titulo;
    const qsizetype i = s.indexOf(u'&');
    if (i >= 0)
        s.remove(i, 1);
    return s;
}

QString ExpandirAsteriscos(const QString &texto)
{
    const qsizetype primero = texto.indexOf(u'*');
    if (primero < 0)
        return texto;
    QString s = texto;
    s.remove(u'*');
    if (s.size() < 10)
        s.insert(primero, QString(10 - s.size(), u'0'));
    return s;
}

QString PuntearCodigo(const QString &texto)
{
    if (texto == u"<Auto>")
        return texto;
    QString s = texto;
    if (s.size() > 3)
        s.insert(3, u'.');
    if (s.size() > 5)
        s.insert(5, u'.');
    return s;
}

QString NormalizarBusqueda(const QString &texto)
{
    QString s = texto.toLower();
    for (QChar &c : s) {
        switch (c.unicode()) {
        case u'á':
            c = u'a';
            break;
        case u'é':
            c = u'e';
            break;
        case u'í':
            c = u'i';
            break;
        case u'ó':
            c = u'o';
            break;
        case u'ú':
        case u'ü':
            c = u'u';
            break;
        default:
            break;
        }
    }
    return s;
}

bool CoincideComodin(const QString &texto, const QString &patron)
{
    if (patron == u"*")
        return true;
    if (texto.isEmpty())
        return patron.isEmpty();
    // Greedy walk with one back-track point at the last "*": linear in practice, and a trailing
    // "*" matches the empty rest of the text.
    qsizetype t = 0, p = 0, estrella = -1, marca = 0;
    const qsizetype n = texto.size(), m = patron.size();
    while (t < n) {
        if (p < m && patron[p] != u'*' && (patron[p] == u'?' || patron[p] == texto[t])) {
            ++t;
            ++p;
        } else if (p < m && patron[p] == u'*') {
            estrella = p++;
            marca = t;
        } else if (estrella >= 0) {
            p = estrella + 1;
            t = ++marca;
        } else {
            return false;
        }
    }
    while (p < m && patron[p] == u'*')
        ++p;
    return p == m;
}

QString CompletarNIF(const QString &texto)
{
    static const QString letras = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    auto mayuscula = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (texto.isEmpty() || mayuscula(texto.front()) || mayuscula(texto.back()))
        return texto;
    QString digitos;
    for (const QChar c : texto)
        if (EsDigito(c))
            digitos.append(c);
    if (digitos.isEmpty() || digitos.size() > 9)
        return texto;
    return texto + u'-' + letras[int(digitos.toLongLong() % 23)];
}

void ExtraerElemento(QString &lista, QString &elemento)
{
    const qsizetype n = lista.size();
    qsizetype i = 0;
    while (i < n && lista[i] < u'!')
        ++i;
    if (i >= n) {
        // Nothing left: the caller reads a missing item as empty.
        elemento.clear();
        return;
    }
    QString item;
    if (lista[i] == u'"') {
        ++i;
        while (i < n) {
            if (lista[i] == u'"') {
                if (i + 1 < n && lista[i + 1] == u'"') {
                    item.append(u'"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            item.append(lista[i++]);
        }
    } else {
        while (i < n && lista[i] >= u'!' && lista[i] != u',')
            item.append(lista[i++]);
    }
    while (i < n && lista[i] < u'!')
        ++i;
    if (i < n && lista[i] == u',') {
        ++i;
        while (i < n && lista[i] < u'!')
            ++i;
    }
    elemento = item;
    lista.remove(0, i);
}

bool ExtraerCampo(QString &linea, QString &campo, QChar separador, int anchoCampo)
{
    if (linea.isEmpty()) {
        campo.clear();
        return false;
    }
    const qsizetype i = linea.indexOf(separador);
    if (i < 0) {
        campo = linea.left(anchoCampo);
        linea.clear();
    } else {
        campo = linea.left(std::min<qsizetype>(i, anchoCampo));
        linea.remove(0, i + 1);
    }
    return true;
}

QString ExpandirPlantilla(const QString &plantilla, const QString &texto1, const QString &texto2)
{
    QString s;
    s.reserve(plantilla.size() + texto1.size() + texto2.size());
    for (qsizetype i = 0; i < plantilla.size(); ++i) {
        const QChar c = plantilla[i];
        if (c == u'%' && i + 1 < plantilla.size() &&
            (plantilla[i + 1] == u'1' || plantilla[i + 1] == u'2')) {
            s.append(plantilla[i + 1] == u'1' ? texto1 : texto2);
            ++i;
        } else {
            s.append(c);
        }
    }
    return s;
}

static QString Reemplazar(const QString &texto, QStringView prohibidos)
{
    QString s = texto;
    for (QChar &c : s)
        if (prohibidos.contains(c))
            c = u'-';
    return s;
}

QString TituloANombreFichero(const QString &texto) { return Reemplazar(texto, u"\"/:<>\\|"); }

QString SanearNombreFichero(const QString &texto) { return Reemplazar(texto, u"\"*/:<>?\\|"); }
