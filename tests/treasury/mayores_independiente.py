# The totals by fiscal name of the income invoices or expenses of a period, computed apart from
# the program on the tables as python3-dbfread reads them, with exact decimals rounded half away
# from zero. Prints JSON: {name: {"cif", "total", "trim": [4]}} in euro cents.
import sys, json, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, tabla, desde, hasta = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
excluidos = {int(e) for e in sys.argv[5].split(',') if e} if len(sys.argv) > 5 else set()
PESETAS = D('166.386')
desde = datetime.date.fromisoformat(desde)
hasta = datetime.date.fromisoformat(hasta)


def r2(x):
    return x.quantize(D('0.01'), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


filas = [f for f in dbfread.DBF(carpeta + '/' + tabla, encoding='cp1252')
         if f['FECHA'] is not None and desde <= f['FECHA'] <= hasta]
filas.sort(key=lambda f: f['FECHA'])  # stable: equal dates keep the record order
partes = {}
for f in filas:
    if 'EPIGRAFE' in f and f['EPIGRAFE'] in excluidos:
        continue
    euro = bool(f['EURO'])
    total = D(0)
    for i in (1, 2, 3):
        base = dec(f['BASE%d' % i])
        if not euro:
            base = r2(base / PESETAS)
        else:
            base = r2(base)
        if base == 0:
            continue
        total += base + r2(dec(f['IVA%d' % i]) * base / 100)
        if 'RE%d' % i in f:
            total += r2(dec(f['RE%d' % i]) * base / 100)
    nombre = (f.get('NOMBREF') or '').rstrip()
    p = partes.setdefault(nombre, {'cif': (f.get('CIF') or '').rstrip(), 'total': 0,
                                   'trim': [0, 0, 0, 0]})
    centimos = int(r2(total) * 100)
    p['total'] += centimos
    p['trim'][(f['FECHA'].month - 1) // 3] += centimos
print(json.dumps(partes))
