// Linked with one layer's whole library: it builds only when that layer
// needs nothing above it.
int main() {
    return 0;
}
