#include <string>
#include <vector>

struct TFila {
    std::string marca, fecha, concepto, importe;
};

std::size_t FilasA(int n)
{
    std::vector<TFila> filas(n);
    std::vector<TFila> copia = filas;
    return copia.size();
}
