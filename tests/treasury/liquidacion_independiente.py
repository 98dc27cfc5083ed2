# The settlements of a year computed apart from the program, on the tables as python3-dbfread
# reads them, with exact decimals rounded half away from zero. Prints JSON: for every quarter
# (T0-T3) and month (M0-M11) the VAT figures in cents, and the withholding groups.
import sys, json, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano, anterior = sys.argv[1], int(sys.argv[2]), D(sys.argv[3])
PESETAS = D('166.386')


def r2(x):
    return x.quantize(D('0.01'), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def euros(v, euro):
    return v if euro else r2(v / PESETAS)


def tabla(nombre):
    return list(dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252'))


def ordenada(filas, campo):
    filas = [f for f in filas if f[campo] is not None]
    return sorted(filas, key=lambda f: f[campo])


ingresos = ordenada(tabla('INGRESO1.DBF'), 'FECHA')
gastos = ordenada(tabla('GASTOS1.DBF'), 'FECHA')
tiques = ordenada(tabla('MOSTRAD1.DBF'), 'FECHA')
bienes = ordenada(tabla('BIENES1.DBF'), 'FCOMIENZO')


def periodos(mensual, indice):
    mes = indice + 1 if mensual else 3 * indice + 1
    inicio = datetime.date(ano, mes, 1)
    fin_mes = mes + (1 if mensual else 3)
    fin = datetime.date(ano + 1, 1, 1) if fin_mes > 12 else datetime.date(ano, fin_mes, 1)
    return inicio, fin


def iva(mensual, indice):
    inicio, fin = periodos(mensual, indice)
    numero = 12 if mensual else 4
    de = lambda f: (f.month - 1) if mensual else (f.month - 1) // 3
    dev = [dict() for _ in range(numero)]  # rate -> base, in order of appearance
    rec = [dict() for _ in range(numero)]
    corr = [[D(0), D(0)] for _ in range(numero)]
    bien = [[D(0), D(0)] for _ in range(numero)]
    exenta = D(0)
    ano_inicio = datetime.date(ano, 1, 1)
    for filas, clase in ((ingresos, 'i'), (gastos, 'g'), (tiques, 't')):
        for f in filas:
            fecha = f['FECHA']
            if fecha < ano_inicio or fecha >= fin:
                continue
            p = de(fecha)
            euro = bool(f['EURO'])
            if clase == 'g':
                ded = int(f['DEDUCIBLE'] or 0)
                if ded == 1:
                    continue
                destino = bien[p] if ded == 2 else corr[p]
                for i in (1, 2, 3):
                    b, t, r = dec(f['BASE%d' % i]), dec(f['IVA%d' % i]), dec(f['RE%d' % i])
                    if t == 0:
                        continue
                    destino[0] += euros(b, euro)
                    destino[1] += r2(t * b / 100 if euro else t * b / 100 / PESETAS)
                    if r != 0:
                        destino[1] += r2(r * b / 100 if euro else r * b / 100 / PESETAS)
                continue
            if clase == 't' and f['FACTURADO']:
                continue
            for i in (1, 2, 3):
                b, t = dec(f['BASE%d' % i]), dec(f['IVA%d' % i])
                r = dec(f['RE%d' % i]) if clase == 'i' else D(0)
                if t != 0 and b != 0:
                    dev[p][t] = dev[p].get(t, D(0)) + euros(b, euro)
                elif t == 0 and fecha >= inicio:
                    exenta += euros(b, euro)
                if r != 0 and b != 0:
                    rec[p][r] = rec[p].get(r, D(0)) + euros(b, euro)
    if ano <= 2008:
        for f in bienes:
            fecha = f['FCOMIENZO']
            if fecha < ano_inicio or fecha >= fin:
                continue
            b, t, euro = dec(f['BASE']), dec(f['IVA']), bool(f['EURO'])
            if t == 0:
                continue
            p = de(fecha)
            bien[p][0] += euros(b, euro)
            bien[p][1] += r2(t * b / 100 if euro else t * b / 100 / PESETAS)
    cuotas = lambda tipos: [[t, b, r2(b * t / 100)] for t, b in tipos.items()]
    elegido = de(inicio)
    compensar = anterior
    for p in range(elegido):
        saldo = sum(c for _, _, c in cuotas(dev[p]) + cuotas(rec[p])) - corr[p][1] - bien[p][1]
        if saldo >= 0:
            if compensar > 0:
                compensar = max(D(0), compensar - saldo)
        else:
            compensar -= saldo
    d, r = cuotas(dev[elegido]), cuotas(rec[elegido])
    devengado = sum(c for _, _, c in d + r)
    if ano == 2012 and inicio >= datetime.date(2012, 7, 1):
        for filas, viejo, nuevo in ((d, D(18), D(21)), (d, D(8), D(10)), (r, D(4), D('5.2')),
                                    (r, D(1), D('1.4'))):
            v = [x for x in filas if x[0] == viejo]
            n = [x for x in filas if x[0] == nuevo]
            if not v or not n:
                continue
            v, n = v[0], n[0]
            n[1] += v[1]
            n[2] += v[2]
            n[0] = nuevo
            if n[1] != 0:
                medio = r2(n[2] / n[1] * 100)
                if min(viejo, nuevo) <= medio <= max(viejo, nuevo):
                    n[0] = medio
            filas.remove(v)
    deducible = corr[elegido][1] + bien[elegido][1]
    c = lambda x: int(x * 100)
    return {
        'dev': [[str(t), c(b), c(q)] for t, b, q in d],
        'rec': [[str(t), c(b), c(q)] for t, b, q in r],
        'corr': [c(corr[elegido][0]), c(corr[elegido][1])],
        'bien': [c(bien[elegido][0]), c(bien[elegido][1])],
        'exenta': c(exenta), 'compensar': c(compensar),
        'resultado': c(devengado - deducible - compensar),
    }


def retenciones(mensual, indice, dos):
    inicio, fin = periodos(mensual, indice)
    grupos = [[set(), D(0), D(0)], [set(), D(0), D(0)]]
    for f in gastos:
        if not inicio <= f['FECHA'] < fin:
            continue
        e, ret, euro = int(f['EPIGRAFE'] or 0), dec(f['RETENIDO']), bool(f['EURO'])
        g = -1
        if dos:
            g = 0 if e == 0 else (1 if e != 4 and ret != 0 else -1)
        elif e == 4 and ret != 0:
            g = 0
        if g < 0:
            continue
        grupos[g][0].add((f['NOMBREF'] or '').strip().lower())
        grupos[g][1] += sum(euros(dec(f['BASE%d' % i]), euro) for i in (1, 2, 3))
        grupos[g][2] += euros(ret, euro)
    return [[len(n), int(b * 100), int(r * 100)] for n, b, r in grupos]


salida = {}
for q in range(4):
    salida['T%d' % q] = iva(False, q)
    salida['R111T%d' % q] = retenciones(False, q, True)
    salida['R115T%d' % q] = retenciones(False, q, False)
for m in range(12):
    salida['M%d' % m] = iva(True, m)
    salida['R115M%d' % m] = retenciones(True, m, False)
print(json.dumps(salida))
