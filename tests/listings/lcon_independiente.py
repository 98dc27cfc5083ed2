# The consumers of an article computed apart from the program, on the lines and headers as
# python3-dbfread reads them. Arguments: folder, article code, first and last date (YYYYMMDD).
# Prints one line per customer name cut to 40 characters, "name|units on invoices|units on
# delivery notes" in thousandths, sorted by name, then "UNIDADES|units" of every counting line
# (also those whose header is missing).
import sys, datetime, dbfread
from decimal import Decimal as D

carpeta, codigo, desde, hasta = sys.argv[1:5]
desde = datetime.datetime.strptime(desde, '%Y%m%d').date()
hasta = datetime.datetime.strptime(hasta, '%Y%m%d').date()


def tabla(nombre):
    return dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252')


cabeceras = {letra: {f['NUMERO']: f['NOMBREF'] for f in tabla(nombre)}
             for letra, nombre in (('F', 'INGRESO1.DBF'), ('A', 'ALBARAN1.DBF'))}
consumos, unidades = {}, 0
for f in tabla('CONTENI1.DBF'):
    rfalin = f['RFALIN'] or ''
    if f['CODIGO'] != codigo or not f['VALESTOCK'] or rfalin[:1] not in ('F', 'A'):
        continue
    if f['FECHA'] is None or not (desde <= f['FECHA'] <= hasta):
        continue
    cantidad = int(D(repr(f['CANTIDAD'] or 0)) * 1000)
    unidades += cantidad
    nombre = cabeceras[rfalin[0]].get(rfalin[1:11])
    if nombre is None:
        continue
    fila = consumos.setdefault(nombre[:40].rstrip(), [0, 0])
    fila[0 if rfalin[0] == 'F' else 1] += cantidad

for nombre in sorted(consumos):
    print('%s|%d|%d' % (nombre, consumos[nombre][0], consumos[nombre][1]))
print('UNIDADES|%d' % unidades)
