const GIB = 1_073_741_824;
const MIB = 1_048_576;

/** At least 1 GiB: one decimal and " GB"; else whole mebibytes and " MB". */
export function formatStorageSize(bytes: number): string {
  const gib = bytes / GIB;
  return gib >= 1 ? `${gib.toFixed(1)} GB` : `${Math.round(bytes / MIB)} MB`;
}
