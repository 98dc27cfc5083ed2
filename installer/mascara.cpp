/*
 * Sets the umask in a call that also yields the old one, so objects nest.
 */
#include "installer/mascara.h"

#include <sys/stat.h>

TMascaraInstalacion::TMascaraInstalacion() : anterior_(::umask(022)) {}

TMascaraInstalacion::~TMascaraInstalacion() { ::umask(mode_t(anterior_)); }
