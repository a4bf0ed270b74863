/*
 * Passes the command line to RunTenfold and returns its result as the exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return tf::RunTenfold(argc, argv);
}
