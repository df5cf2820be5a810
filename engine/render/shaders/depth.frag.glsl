
void main() {
}
