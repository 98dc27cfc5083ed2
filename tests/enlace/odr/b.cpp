#include <string>
#include <vector>

#ifdef NOMBRES_PROPIOS
#define TFila TFilaListado
#endif

struct TFila {
    int fecha = 0;
    std::string factura;
    long long importe = 0;
};

std::size_t FilasB(int n)
{
    std::vector<TFila> filas(n);
    std::vector<TFila> copia = filas;
    return copia.size();
}
