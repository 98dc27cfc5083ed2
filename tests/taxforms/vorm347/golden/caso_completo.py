# The expected bytes of the complete case of fichero347_test.cpp, spelled field by field from the
# record layout of form 347 (positions in the comments). Run once to lay caso_completo.txt;
# the test compares the writer's bytes with that file.
import sys


def registro(campos):
    r = ''
    for texto, ancho in campos:
        assert len(texto) <= ancho, (texto, ancho)
        r += texto.ljust(ancho)
    assert len(r) == 500, len(r)
    return r.encode('cp1252') + b'\r\n'


Z15 = '0' * 15
cab = '2025' + 'B12345674'
tipo1 = registro([
    ('1347', 4),                    # 1-4
    ('2025', 4),                    # 5-8
    ('B12345674', 9),               # 9-17
    ('CAL PAGES, S.L.', 40),        # 18-57
    ('T', 1),                       # 58
    ('958123456', 9),               # 59-67
    ('PEÑA NUÑEZ', 40),             # 68-107
    ('3470000000000', 13),          # 108-120
    ('  0000000000000', 15),        # 121-135
    ('000000006', 9),               # 136-144 six parties
    (' 000000002577050', 16),       # 145-160 -1234,56 + 3005,06 + 0 + 12000 + 12000 + 0
    ('000000001', 9),               # 161-169 one property
    ('000000001200000', 15),        # 170-184
    ('', 206),                      # 185-390
    ('12345678Z', 9),               # 391-399
    ('', 101),                      # 400-500
])


def d(nif, rep, nombre, prov, clave, total, seguro, local, t):
    campos = [('2347', 4), ('2025', 4), ('B12345674', 9), (nif, 9), (rep, 9), (nombre, 40),
              ('D', 1), (prov, 2), ('', 3), (clave, 1), (total, 16), (seguro, 1), (local, 1),
              (Z15, 15), (' ' + Z15, 16), ('0000', 4)]
    for q in t:
        campos += [(q, 16), (' ' + Z15, 16)]
    campos += [('', 237)]
    return registro(campos)


CERO = ' ' + Z15
negativo = d('A11111111', '', 'NEGATIVO SL', '28', 'A', 'N000000000123456', ' ', ' ',
             ['N000000000123456', CERO, CERO, CERO])
umbral = d('B22222222', '12345678Z', 'UMBRAL SL', '18', 'B', ' 000000000300506', 'X', ' ',
           [CERO, ' 000000000300506', CERO, CERO])
anadido = d('', '', 'APELLIDO1 APELLIDO2 NOMBRE', '18', 'A', CERO, ' ', ' ',
            [CERO, CERO, CERO, CERO])
TRIM = ' 000000000300000'
casero_d = d('B33333333', '', 'CASERO MUÑOZ D´ORS Ç', '18', 'B', ' 000000001200000', ' ', 'X',
             [TRIM, TRIM, TRIM, TRIM])
casero_i = registro([
    ('2347', 4), ('2025', 4), ('B12345674', 9),  # 1-17
    ('B33333333', 9),                             # 18-26
    ('', 9),                                      # 27-35
    ('CASERO MUÑOZ D´ORS Ç', 40),                 # 36-75
    ('I', 1),                                     # 76
    ('', 23),                                     # 77-99
    ('000000001200000', 15),                      # 100-114
    ('1', 1),                                     # 115
    ('1234567AB1234C0001XY', 25),                 # 116-140
    ('CALLE', 5),                                 # 141-145
    ('MAYOR', 50),                                # 146-195
    ('NUM', 3),                                   # 196-198
    ('00012', 5),                                 # 199-203
    ('BIS', 3), ('A', 3), ('1', 3), ('2', 3), ('3', 3), ('B', 3),  # 204-221
    ('JUNTO AL MERCADO', 40),                     # 222-261
    ('ALBAICIN', 30),                             # 262-291
    ('GRANADA', 30),                              # 292-321
    ('18087', 5),                                 # 322-326
    ('18', 2),                                    # 327-328
    ('18010', 5),                                 # 329-333
    ('', 167),                                    # 334-500
])
# The same party with key "A": one record, the mark in position 100 only.
casero_a = d('B33333333', '', 'CASERO MUÑOZ D´ORS Ç', '18', 'A', ' 000000001200000', ' ', 'X',
             [TRIM, TRIM, TRIM, TRIM])
# A zero party with key "C".
cero_c = d('', '', 'ZERO', '01', 'C', CERO, ' ', ' ', [CERO, CERO, CERO, CERO])

open(sys.argv[1] if len(sys.argv) > 1 else 'caso_completo.txt', 'wb').write(
    tipo1 + negativo + umbral + anadido + casero_d + casero_i + casero_a + cero_c)
