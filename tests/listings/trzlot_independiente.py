# The trace of one batch of an article computed apart from the program, on the lines and headers
# as python3-dbfread reads them. Arguments: folder, article code, batch. Prints the rows of the
# trace, "doc|number|dd/mm/yyyy|name|quantity in thousandths", block titles as
# "|||ENTRADAS|total" and "|||SALIDAS|total" before their lines.
import sys, dbfread
from decimal import Decimal as D

carpeta, codigo, lote = sys.argv[1:4]


def tabla(nombre):
    return dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252')


def nombres(nombre):
    return {f['NUMERO']: f['NOMBREF'] for f in tabla(nombre)}


cabeceras = {'F': nombres('INGRESO1.DBF'), 'A': nombres('ALBARAN1.DBF'),
             'G': nombres('GASTOS1.DBF'), 'D': nombres('PEDIDOS1.DBF')}
documentos = {'D': 'Ped', 'G': 'Gas', 'F': 'Fra', 'A': 'Alb'}


def numero_con_serie(numero):
    serie = numero[:3].strip()
    return serie + '/' + numero[3:] if serie else numero[3:]


def milesimas(v):
    return int(D(repr(v or 0)) * 1000)


entradas, salidas = [], []
for f in tabla('CONTENI1.DBF'):
    if f['CODIGO'] != codigo or f['LOTE'] != lote or not f['VALESTOCK'] or not f['RFALIN']:
        continue
    letra, numero = f['RFALIN'][0], f['RFALIN'][1:11]
    doc = documentos.get(letra, 'Tiq')
    if doc == 'Tiq':
        nombre = 'Compra anónima'
    else:
        nombre = cabeceras[letra].get(numero, '*** no encontrado ***')
    fila = (doc, numero_con_serie(numero), f['FECHA'].strftime('%d/%m/%Y'), nombre,
            milesimas(f['CANTIDAD']))
    (entradas if letra in 'DG' else salidas).append(fila)

for titulo, bloque in (('ENTRADAS', entradas), ('SALIDAS', salidas)):
    if bloque:
        print('|||%s|%d' % (titulo, sum(x[4] for x in bloque)))
        for x in bloque:
            print('%s|%s|%s|%s|%d' % x)
