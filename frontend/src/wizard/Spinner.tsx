// The sign-in step still imports the spinner from here.
export { Spinner } from "../shared/Spinner";
