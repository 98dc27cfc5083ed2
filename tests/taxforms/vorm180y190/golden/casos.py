# The expected bytes of the cases of fichero190_test.cpp, spelled field by field from the record
# layouts of forms 190 and 180 (positions in the comments). Run once to lay caso190.txt and
# caso180.txt; the test compares the writer's bytes with those files.
import os


def registro(campos, largo):
    r = ''
    for texto, ancho in campos:
        assert len(texto) == ancho or texto.strip() == texto and len(texto) <= ancho, (texto, ancho)
        assert len(texto) <= ancho, (texto, ancho)
        r += texto.ljust(ancho)
    assert len(r) == largo, len(r)
    return r.encode('cp1252') + b'\r\n'


# ---- Form 190 ----------------------------------------------------------------------------------
# Gross: 1500,00 + 2000,50 + 300,00 + 10,00 - 250,00 = 3560,50; in kind 100,00 + 20,00 = 120,00.
# Withheld: 225,00 + 300,05 + 45,00 + 1,50 + 0 = 571,55; payments made 19,00 + 3,00 = 22,00.
tipo1_190 = registro([
    ('1', 1), ('190', 3),             # 1, 2-4
    ('2025', 4),                      # 5-8
    ('B12345674', 9),                 # 9-17
    ('CAL PAGES, S.L.', 40),          # 18-57
    ('T', 1),                         # 58
    ('958123456', 9),                 # 59-67
    ('PEÑA NUÑEZ', 40),               # 68-107
    ('1900000000000', 13),            # 108-120
    ('  0000000000000', 15),          # 121-135
    ('000000005', 9),                 # 136-144
    (' 000000000368050', 16),         # 145-160: 3560,50 + 120,00
    ('000000000059355', 15),          # 161-175: 571,55 + 22,00
    ('', 75),                         # 176-250
    ('', 250),                        # 251-500
], 500)


def cabeza(modelo, nif, rep, nombre, prov, clave):
    return [('2', 1), (modelo, 3), ('2025', 4), ('B12345674', 9),   # 1-17
            (nif, 9), (rep, 9), (nombre, 40),                        # 18-26, 27-35, 36-75
            (prov, 2), (clave, 1)]                                    # 76-77, 78


def r190(cab, subclave, integro, retenido, especie, efectuados, repercutidos, devengo, ceuta,
         adicionales):
    return registro(cab + [
        (subclave, 2),                # 79-80
        (integro, 14),                # 81-94
        (retenido, 13),               # 95-107
        (especie, 14),                # 108-121
        (efectuados, 13),             # 122-134
        (repercutidos, 13),           # 135-147
        (devengo, 4),                 # 148-151
        (ceuta, 1),                   # 152
    ] + adicionales + [('', 246)], 500)   # 255-500


def adicionales(nacimiento, situacion, conyuge, discapacidad, relacion, prolongacion, movilidad,
                reducciones, gastos, pensiones, anualidades, desc, desc_disc, asc, asc_disc,
                hijos, vivienda):
    return [(nacimiento, 4), (situacion, 1), (conyuge, 9), (discapacidad, 1), (relacion, 1),  # 153-168
            (prolongacion, 1), (movilidad, 1),                          # 169, 170
            (reducciones, 13), (gastos, 13), (pensiones, 13), (anualidades, 13),  # 171-222
            (desc[0], 1), (desc[1], 1), (desc[2], 2), (desc[3], 2)] + \
           [(v, 2) for v in desc_disc] + \
           [(v, 1) for v in asc] + \
           [(v, 1) for v in asc_disc] + \
           [(v, 1) for v in hijos] + [(vivienda, 1)]                    # 223-254


Z13 = '0' * 13
CEROS = adicionales('0000', '0', '', '0', '0', '0', '0', Z13, Z13, Z13, Z13,
                    ['0', '0', '00', '00'], ['00'] * 6, ['0'] * 4, ['0'] * 6, ['0'] * 3, '0')

clave_a = r190(cabeza('190', '11111111H', '', 'PEREZ LOPEZ ANA', '18', 'A'), '00',
               ' 0000000150000', '0000000022500', ' 0000000010000', '0000000001900',
               '0000000000700', '2025', '1',
               adicionales('1980', '2', '22222222J', '3', '4', '1', '1', '0000000020000',
                           '0000000000201', '0000000030000', '0000000040000',
                           ['1', '2', '03', '04'], ['05', '06', '07', '08', '09', '10'],
                           ['1', '2', '3', '4'], ['5', '6', '7', '8', '9', '0'],
                           ['1', '2', '0'], '1'))
b01 = r190(cabeza('190', '33333333P', '', 'PENSIONISTA', '28', 'B'), '01',
           ' 0000000200050', '0000000030005', ' 0000000002000', '0000000000300',
           '0000000000000', '2024', '0',
           adicionales('1950', '1', '', '1', '1', '0', '0', Z13, Z13, Z13, Z13,
                       ['0', '0', '01', '00'], ['00'] * 6, ['1', '1', '0', '0'], ['0'] * 6,
                       ['0'] * 3, '0'))
b03 = r190(cabeza('190', '44444444A', '', 'PENSION EXTRANJERA', '07', 'B'), '03',
           ' 0000000030000', '0000000004500', ' 0000000000000', Z13, Z13, '2025', '0', CEROS)
e_vieja = r190(cabeza('190', '55555555K', '', 'CONSEJERO', '52', 'E'), '00',
               ' 0000000001000', '0000000000150', ' 0000000000000', Z13, Z13, '2025', '0', CEROS)
negativo = r190(cabeza('190', 'X1234567L', '12345678Z', 'DEVOLUCION', '01', 'G'), '01',  # G has subkeys
                'N0000000025000', Z13, ' 0000000000000', Z13, Z13, '2025', '0', CEROS)

# ---- Form 180 ----------------------------------------------------------------------------------
# Base 9600,00 + 1200,00 = 10800,00; withheld 1824,00 + 84,00 = 1908,00.
tipo1_180 = registro([
    ('1', 1), ('180', 3), ('2025', 4), ('B12345674', 9), ('CAL PAGES, S.L.', 40),   # 1-57
    ('T', 1), ('958123456', 9), ('PEÑA NUÑEZ', 40),                               # 58-107
    ('1800000000000', 13),            # 108-120
    ('  0000000000000', 15),          # 121-135
    ('000000002', 9),                 # 136-144
    (' 000000001080000', 16),         # 145-160
    ('000000000190800', 15),          # 161-175
    ('', 75),                         # 176-250
], 250)


def r180(cab, base, porcentaje, retenido, devengo):
    return registro(cab + [(base, 14),     # 79-92
                           (porcentaje, 4),  # 93-96
                           (retenido, 13),   # 97-109
                           (devengo, 4),     # 110-113
                           ('', 137)], 250)  # 114-250


casero = r180(cabeza('180', 'B22222222', '', 'CASERO, S.L.', '28', '1'),
              ' 0000000960000', '1900', '0000000182400', '2025')
local = r180(cabeza('180', '66666666Q', '77777777B', 'LOCAL DEL PUERTO', '11', '2'),
             ' 0000000120000', '0700', '0000000008400', '2024')

aqui = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(aqui, 'caso190.txt'), 'wb') as f:
    f.write(tipo1_190 + clave_a + b01 + b03 + e_vieja + negativo)
with open(os.path.join(aqui, 'caso180.txt'), 'wb') as f:
    f.write(tipo1_180 + casero + local)
