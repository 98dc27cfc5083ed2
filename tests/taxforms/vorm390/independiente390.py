# Form 390 computed apart from the program, on the tables as python3-dbfread reads them, with
# exact decimals rounded as the program documents it (to eight decimals, then to the cent, each
# half away from zero); then the program's XML file read back and every figure compared with that
# computation. Prints one line per difference and exits 1 when there is any; prints "bien" and
# exits 0 otherwise.
#
#   independiente390.py COMPANY_FOLDER YEAR CARRIED TICKETS(0/1) FILE
import sys, dbfread
import xml.etree.ElementTree as ET
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano = sys.argv[1], int(sys.argv[2])
arrastre_inicial = D(sys.argv[3].replace(',', '.'))
con_tiques = sys.argv[4] == '1'
fichero = sys.argv[5]
PESETAS = D('166.386')


def red(x, n=2):
    x = x.quantize(D(1).scaleb(-(n + 6)), rounding=ROUND_HALF_UP)
    return x.quantize(D(1).scaleb(-n), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def base(f, b):
    return b if f['EURO'] else red(b / PESETAS)


def cuota(f, q):
    return red(q if f['EURO'] else q / PESETAS)


def del_ano(nombre, campo='FECHA'):
    filas = [f for f in dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252')
             if f[campo] is not None and f[campo].year == ano]
    return filas


def trimestre(fecha):
    return (fecha.month - 1) // 3


iva = [{} for _ in range(4)]
recargo = [{} for _ in range(4)]
exenta = D(0)
deducciones = [D(0)] * 4
corr_b = corr_c = inv_b = inv_c = D(0)


def anadir(tabla, q, tipo, b):
    if b == 0:
        return
    tabla[q][tipo] = tabla[q].get(tipo, D(0)) + b
    if len(tabla[q]) > 6:
        raise SystemExit('siete tipos')


for f in del_ano('INGRESO1.DBF'):
    q = trimestre(f['FECHA'])
    for k in (1, 2, 3):
        t, re, b = dec(f['IVA%d' % k]), dec(f['RE%d' % k]), base(f, dec(f['BASE%d' % k]))
        if t == 0 and re == 0:
            exenta += b
            continue
        if t != 0:
            anadir(iva, q, t, b)
        if re != 0:
            anadir(recargo, q, re, b)

hubo_inversion = False
for f in del_ano('GASTOS1.DBF'):
    clase = int(dec(f['DEDUCIBLE']))
    if clase == 1:
        continue
    b = c = D(0)
    for k in (1, 2, 3):
        t, re, bb = dec(f['IVA%d' % k]), dec(f['RE%d' % k]), dec(f['BASE%d' % k])
        if t == 0 and re == 0:
            continue
        b += base(f, bb)
        if t != 0:
            c += cuota(f, t * bb / 100)
        if re != 0:
            c += cuota(f, re * bb / 100)
    deducciones[trimestre(f['FECHA'])] += c
    if clase == 2:
        inv_b += b
        inv_c += c
    else:
        corr_b += b
        corr_c += c

if inv_b == 0 and inv_c == 0:
    for f in del_ano('BIENES1.DBF', 'FCOMIENZO'):
        bb = dec(f['BASE'])
        c = cuota(f, dec(f['IVA']) * bb / 100)
        deducciones[trimestre(f['FCOMIENZO'])] += c
        inv_b += base(f, bb)
        inv_c += c

tiques = del_ano('MOSTRAD1.DBF')
if tiques and con_tiques:
    for f in tiques:
        if f['FACTURADO']:
            continue
        q = trimestre(f['FECHA'])
        for k in (1, 2, 3):
            t, b = dec(f['IVA%d' % k]), base(f, dec(f['BASE%d' % k]))
            if t != 0:
                anadir(iva, q, t, b)
            else:
                exenta += b

arrastre = arrastre_inicial
pagado = D(0)
base_iva = base_re = D(0)
for q in range(4):
    r = sum(red(b * t / 100) for t, b in iva[q].items()) + \
        sum(red(b * t / 100) for t, b in recargo[q].items()) - deducciones[q]
    base_iva += sum(iva[q].values())
    base_re += sum(recargo[q].values())
    if r >= 0:
        if arrastre < r:
            pagado += r - arrastre
        if arrastre > 0:
            arrastre = max(D(0), arrastre - r)
    else:
        arrastre -= r


def por_tipo(tabla, tipo):
    return sum((b for q in range(4) for t, b in tabla[q].items() if t == tipo), D(0))


esperado = {}
cuotas1 = D(0)
for nombre, tipo in (('Tipo4', 4), ('Tipo8', 8), ('Tipo10', 10), ('Tipo18', 18), ('Tipo21', 21)):
    b = por_tipo(iva, D(tipo))
    esperado['RegOrdinario/%s/BI' % nombre] = b
    esperado['RegOrdinario/%s/Cuota' % nombre] = red(b * tipo / 100)
    cuotas1 += red(b * tipo / 100)
cuotas2 = cuotas1
for nombre, tipo in (('Tipo05', '0.5'), ('Tipo1', '1'), ('Tipo14', '1.4'), ('Tipo4', '4'),
                     ('Tipo52', '5.2'), ('Tipo175', '1.75')):
    b = por_tipo(recargo, D(tipo))
    esperado['RecargoEquivalencia/%s/BI' % nombre] = b
    esperado['RecargoEquivalencia/%s/Cuota' % nombre] = red(b * D(tipo) / 100)
    cuotas2 += red(b * D(tipo) / 100)
bi1 = sum((esperado['RegOrdinario/%s/BI' % n] for n in ('Tipo4', 'Tipo8', 'Tipo10', 'Tipo18',
                                                        'Tipo21')), D(0))
esperado['TotalBasesyCuotasIVA/TipoX/BI'] = bi1
esperado['TotalBasesyCuotasIVA/TipoX/Cuota'] = cuotas1
esperado['BaseImponibleyCuota/TotalCuotasIVA'] = cuotas2
esperado['OpInterioresBienesServiciosCorrientes/Total/BI'] = corr_b
esperado['OpInterioresBienesServiciosCorrientes/Total/Cuota'] = corr_c
esperado['OpInterioresBienesInversion/Total/BI'] = inv_b
esperado['OpInterioresBienesInversion/Total/Cuota'] = inv_c
esperado['Deducciones/SumDeducciones'] = corr_c + inv_c
rg = cuotas2 - corr_c - inv_c
esperado['RegGeneral/ResRegGeneral'] = rg
esperado['LiqAnual/SumResultados'] = rg
esperado['LiqAnual/CompCuotasEjercicioAnterior'] = arrastre_inicial
esperado['LiqAnual/ResLiquidacion'] = rg - arrastre_inicial
esperado['PerNoRegGrupos/TotIngresosIVA'] = pagado
esperado['PerNoRegGrupos/ImporteADevolverUltimoPeriodo'] = arrastre
esperado['VolOperaciones/OpRegGeneral'] = base_iva
esperado['VolOperaciones/ExportacionesExentasConDrchoDeduccion'] = exenta
esperado['VolOperaciones/OpRegEspRecEquivalencia'] = base_re
esperado['VolOperaciones/TotalVolOp'] = base_iva + exenta + base_re

raiz = ET.fromstring(open(fichero, 'rb').read().decode('cp1252'))
fallos = 0
if raiz.tag != 'AEATIVA%d' % ano:
    print('raíz', raiz.tag)
    fallos += 1
for ruta, valor in esperado.items():
    nodos = raiz.findall('.//' + ruta)
    if len(nodos) > 1:
        print(ruta, 'repetido')
        fallos += 1
        continue
    leido = D(nodos[0].text) if nodos else D(0)
    if nodos and (valor == 0 or nodos[0].text != '%.2f' % valor):
        print(ruta, 'escrito', nodos[0].text, 'esperado', valor)
        fallos += 1
    elif leido != valor:
        print(ruta, 'leído', leido, 'esperado', valor)
        fallos += 1
print('bien' if fallos == 0 else 'fallos: %d' % fallos)
sys.exit(1 if fallos else 0)
