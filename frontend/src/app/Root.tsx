export function Root() {
  return <h1 className="title p-4">Tarsel Installer</h1>;
}
