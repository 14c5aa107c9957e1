/* A module that only carries resources (the payload tests load it as a data file), or, built as a program,
   the signed test program. */
#ifdef SETUP_SIGN_FIXTURE_PROGRAM
int main(void) { return 0; }
#else
int setup_resource_module_marker = 1;
#endif
