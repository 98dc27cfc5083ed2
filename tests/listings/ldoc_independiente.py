# The documents listing of a header table computed apart from the program, on the table as
# python3-dbfread reads it, with exact decimals rounded half away from zero and sums in whole
# cents. Arguments: folder, table file, series (three characters), first and last date
# (YYYYMMDD), pending state (0 pending, 1 paid, 2 all). Prints one line per document,
# "number|dd/mm/yyyy|name|amount cents|pending cents", then "TOTAL|amount cents|pending cents".
import sys, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, fichero, serie, desde, hasta, estado = sys.argv[1:7]
estado = int(estado)
desde = datetime.datetime.strptime(desde, '%Y%m%d').date()
hasta = datetime.datetime.strptime(hasta, '%Y%m%d').date()
PESETAS = D('166.386')


def r2(x):
    return x.quantize(D('0.01'), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def euros(v, euro):
    return v if euro else r2(v / PESETAS)


filas = []
for n, f in enumerate(dbfread.DBF(carpeta + '/' + fichero, encoding='cp1252')):
    if f['FECHA'] is None or not (desde <= f['FECHA'] <= hasta):
        continue
    if f['NUMERO'].ljust(10)[:3] != serie:
        continue
    euro = bool(f['EURO'])
    total = D(0)
    for i in (1, 2, 3):
        base = euros(dec(f['BASE%d' % i]), euro)
        if base == 0:
            continue
        total += base + r2(base * dec(f['IVA%d' % i]) / 100) + r2(base * dec(f.get('RE%d' % i)) / 100)
    total -= euros(dec(f.get('RETENIDO')), euro)
    pendiente = euros(dec(f.get('PENDIENTE')), euro)
    if estado == 0 and pendiente == 0 or estado == 1 and pendiente != 0:
        continue
    filas.append((f['FECHA'], n, f['NUMERO'][3:], f['NOMBREF'], int(total * 100),
                  int(pendiente * 100)))

filas.sort(key=lambda x: (x[0], x[1]))
for fecha, _, numero, nombre, total, pendiente in filas:
    print('%s|%s|%s|%d|%d' % (numero, fecha.strftime('%d/%m/%Y'), nombre, total, pendiente))
print('TOTAL|%d|%d' % (sum(x[4] for x in filas), sum(x[5] for x in filas)))
