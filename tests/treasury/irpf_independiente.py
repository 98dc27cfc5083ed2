# The income-tax instalment (form 130) of every quarter of a year computed apart from the
# program, on the tables as python3-dbfread reads them (the capital goods' schedule text parsed
# here too), with exact decimals rounded half away from zero; display currency euros.
# Arguments: company folder, year, and a JSON list of settings (agricola, coeficiente,
# diferencia, porcentaje, mostradores, recargo). Prints a JSON list with, per setting, the four
# quarters' figures in cents.
import sys, json, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano, ajustes = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3])
PESETAS = D('166.386')


def redondeo(x, euro=True):
    return x.quantize(D('0.01') if euro else D('1'), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def euros(v, euro):
    return v if euro else redondeo(v / PESETAS)


def tabla(nombre):
    return list(dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252'))


def numero(t):
    return D(t.strip().replace(',', '.'))


def tramo(linea, a):
    """Percentage and ceiling of year a in a schedule text, or None."""
    linea = (linea or '').strip()
    if '#' in linea:
        primero, resto = linea.split('#', 1)
        primero = int(primero)
        f = [x for x in resto.split('/') if x.strip() != '']
        for i in range(0, len(f) - 2, 3):
            n = int(f[i])
            if primero <= a < primero + n:
                return numero(f[i + 1]), numero(f[i + 2])
            primero += n
        return None
    f = [x for x in linea.split('/') if x.strip() != '']
    for i in range(0, len(f) - 2, 3):
        if int(f[i]) == a:
            return numero(f[i + 1]), numero(f[i + 2])
    return None


def trimestre_dias(i):
    inicio = datetime.date(ano, 3 * i + 1, 1)
    fin = datetime.date(ano + 1, 1, 1) if i == 3 else datetime.date(ano, 3 * i + 4, 1)
    return (fin - inicio).days


def leer(aj):
    inicio, fin = datetime.date(ano, 1, 1), datetime.date(ano + 1, 1, 1)
    ing, mos, gas, ret, amo = ([D(0)] * 4 for _ in range(5))
    ing, mos, gas, ret, amo = list(ing), list(mos), list(gas), list(ret), list(amo)
    re = aj['recargo']
    fuentes = [('INGRESO1.DBF', 'i')]
    if not aj['agricola']:
        fuentes.append(('GASTOS1.DBF', 'g'))
        if aj['mostradores']:
            fuentes.append(('MOSTRAD1.DBF', 't'))
    for nombre, clase in fuentes:
        for f in tabla(nombre):
            fecha = f['FECHA']
            if fecha is None or not inicio <= fecha < fin:
                continue
            q = (fecha.month - 1) // 3
            euro = bool(f['EURO'])
            if clase == 'g' and int(f['DEDUCIBLE'] or 0) != 0:
                continue
            if clase == 't' and f['FACTURADO']:
                continue
            destino = {'i': ing, 'g': gas, 't': mos}[clase]
            for i in (1, 2, 3):
                b = dec(f['BASE%d' % i])
                if b == 0:
                    continue
                destino[q] += euros(b, euro)
                if re:
                    destino[q] += euros(redondeo(dec(f['IVA%d' % i]) * b / 100, euro), euro)
                    if clase != 't':
                        destino[q] += euros(redondeo(dec(f['RE%d' % i]) * b / 100, euro), euro)
            if clase == 'i':
                ret[q] += euros(dec(f['RETENIDO']), euro)
    if not aj['agricola']:
        for f in tabla('BIENES1.DBF'):
            comienzo = f['FCOMIENZO']
            if comienzo is None or comienzo.year > ano:
                continue
            t = tramo(f['LINEA'], ano)
            if t is None or t[1] == 0:
                continue
            p, tope = t
            euro = bool(f['EURO'])
            base, iva = dec(f['BASE']), dec(f['IVA'])
            valor = redondeo(base * (1 + iva / 100), euro) if re else base
            anual = redondeo(valor * p / 100, euro)
            dias = D(366 if ano % 4 == 0 and (ano % 100 != 0 or ano % 400 == 0) else 365)
            previo = D(0)
            if comienzo.year == ano:
                previo = redondeo(D((comienzo - inicio).days) * anual / dias, euro)
            tomado = D(0)
            for i in range(4):
                e = D(trimestre_dias(i))
                parte = redondeo(e * anual / dias, euro)
                if previo >= parte:
                    previo -= parte
                else:
                    h = min(tope - tomado, parte - previo)
                    amo[i] += euros(h, euro)
                    tomado += h
                    previo = D(0)
                anual -= parte
                dias -= e
    return ing, mos, gas, ret, amo


def minoracion(k, y):
    if ano < 2008:
        return D(0)
    if ano == 2008:
        return [D(0), D(200), D(100), D(100)][k]
    if ano == 2009:
        return D(100)
    e = y * (4 - k)
    if e <= 8000:
        return D(100)
    if e > 12000:
        return D(0)
    return redondeo((400 - (e - 8000) * D('0.1')) / 4)


def calcular(aj, cifras, k):
    ing, mos, gas, ret, amo = cifras
    agr = aj['agricola']
    coef = D(aj['coeficiente'])

    def kcoef(t, g):
        if coef == 0:
            return D(0)
        return redondeo(coef * ((t - g) if aj['diferencia'] else t) / 100)

    def rend(i, acumulado):
        if agr:
            return redondeo((sum(ing[:i + 1]) if acumulado else ing[i]) * D('0.25'))
        t = sum(ing[:i + 1]) + sum(mos[:i + 1])
        g = sum(gas[:i + 1]) + sum(amo[:i + 1])
        return t - g - kcoef(t, g)

    estado = {'r': D(0), 'fijar': True, 'anular': True}

    def calc_min(i):
        if ano < 2010:
            return minoracion(i, D(0))
        if estado['fijar'] and any(x[i] != 0 for x in (ing, mos, gas, amo, ret)):
            estado['r'] = minoracion(i, rend(i, False))
            estado['fijar'] = False
        if estado['anular'] and rend(i, True) > 12000:
            estado['r'] = D(0)
            estado['fijar'] = estado['anular'] = False
        return estado['r']

    neg = D(0)

    def negativo(pago, i):
        nonlocal neg
        neto = pago - calc_min(i)
        if neto > 0:
            neg -= min(neg, neto)
        else:
            neg -= neto

    out = {}
    if not agr:
        anteriores = D(0)
        for i in range(k):
            t = sum(ing[:i + 1]) + sum(mos[:i + 1])
            g = sum(gas[:i + 1]) + sum(amo[:i + 1])
            w = sum(ret[:i + 1])
            pago = max(D(0), redondeo((t - g - kcoef(t, g)) * D('0.2')) - anteriores - w)
            anteriores += pago
            negativo(pago, i)
        t = sum(ing[:k + 1]) + sum(mos[:k + 1])
        g = sum(gas[:k + 1]) + sum(amo[:k + 1])
        w = sum(ret[:k + 1])
        g += kcoef(t, g)
        veinte = max(D(0), redondeo((t - g) * D('0.2')))
        cuota = veinte - anteriores - w
        out.update(ingresos=t, mostradores=sum(mos[:k + 1]), gastos=g,
                   amortizaciones=sum(amo[:k + 1]), diferencia=t - g, veinte=veinte,
                   anteriores=anteriores, retenciones=w, cuota=cuota)
    else:
        p = D(aj['porcentaje'])
        for i in range(k):
            pago = max(D(0), redondeo(p * ing[i] / 100) - ret[i])
            negativo(pago, i)
        dos = redondeo(p * ing[k] / 100)
        cuota = dos - ret[k]
        out.update(iiingresos=ing[k], iiporcentaje=dos, iiretenciones=ret[k], iicuota=cuota)
    suma = max(D(0), cuota)
    m = calc_min(k)
    dif = suma - m
    resneg = min(dif, neg) if dif > 0 else D(0)
    out.update(suma=suma, minoracion=m, diferenciaiii=dif, negativos=resneg,
               resultado=dif - resneg)
    return {c: int(v * 100) for c, v in out.items()}


salida = []
for aj in ajustes:
    cifras = leer(aj)
    salida.append([calcular(aj, cifras, k) for k in range(4)])
print(json.dumps(salida))
